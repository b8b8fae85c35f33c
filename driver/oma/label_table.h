#pragma once
// Fixed label-name lookup: an open-addressing hash table filled once, so that
// looking a label up costs one hash and usually one comparison.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ondex {

template <typename Value>
class LabelTable {
public:
    struct Entry {
        std::string_view name;
        Value value;
    };

    LabelTable() = default;

    // A name added twice keeps its first value.
    void Add(std::string_view name, Value value) {
        std::size_t i = Hash(name) & kMask;
        for (; !slots_[i].name.empty(); i = (i + 1) & kMask)
            if (slots_[i].name == name) return;
        slots_[i] = {name, value};
        ++count_;
    }

    // The entry's value, or `missing` for a name not in the table.
    Value Find(std::string_view name, Value missing) const {
        if (name.empty()) return missing;
        for (std::size_t i = Hash(name) & kMask;; i = (i + 1) & kMask) {
            const Entry& e = slots_[i];
            if (e.name.empty()) return missing;
            if (e.name == name) return e.value;
        }
    }

    int size() const { return count_; }

private:
    static constexpr std::size_t kSlots = 512;  // well above twice the largest set
    static constexpr std::size_t kMask = kSlots - 1;

    static std::size_t Hash(std::string_view s) {
        std::uint32_t h = 2166136261u;
        for (unsigned char c : s) h = (h ^ c) * 16777619u;
        return h;
    }

    std::array<Entry, kSlots> slots_{};
    int count_ = 0;
};

}  // namespace ondex
