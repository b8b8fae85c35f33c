#include "webshop/key_value_store.h"

#include "shape/numbers.h"

#include <algorithm>
#include <cctype>

namespace lumetra::webshop {

int KeyValueStore::GetInt(std::string_view section, std::string_view key, int fallback) const {
    if (!Has(section, key)) return fallback;
    return ParseInt(Get(section, key));
}

bool MemoryKeyValueStore::NoCase::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

std::string MemoryKeyValueStore::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    auto s = sections_.find(std::string(section));
    if (s == sections_.end()) return std::string(fallback);
    auto k = s->second.find(std::string(key));
    return k == s->second.end() ? std::string(fallback) : k->second;
}

bool MemoryKeyValueStore::Has(std::string_view section, std::string_view key) const {
    auto s = sections_.find(std::string(section));
    return s != sections_.end() && s->second.count(std::string(key)) != 0;
}

void MemoryKeyValueStore::Set(std::string_view section, std::string_view key, std::string_view value) {
    sections_[std::string(section)][std::string(key)] = std::string(value);
}

void MemoryKeyValueStore::DeleteKey(std::string_view section, std::string_view key) {
    auto s = sections_.find(std::string(section));
    if (s != sections_.end()) s->second.erase(std::string(key));
}

void MemoryKeyValueStore::EraseSection(std::string_view section) { sections_.erase(std::string(section)); }

std::vector<std::string> MemoryKeyValueStore::Sections() const {
    std::vector<std::string> names;
    for (const auto& [name, keys] : sections_) names.push_back(name);
    return names;
}

}  // namespace lumetra::webshop
