#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::webshop {

// The part of the settings file that the webshop code needs: one value per
// section and key. Texts are UTF-8 here; the file's own encoding is the
// implementation's business. Section and key names match without regard to
// case, and every write is visible to the next read.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    // The value, or fallback when the key is missing.
    virtual std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const = 0;
    virtual bool Has(std::string_view section, std::string_view key) const = 0;
    virtual void Set(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view section, std::string_view key) = 0;
    virtual void EraseSection(std::string_view section) = 0;

    // A whole number; fallback when the key is missing.
    virtual int GetInt(std::string_view section, std::string_view key, int fallback) const;
};

// Keeps everything in memory: for tests and for a session without a file.
class MemoryKeyValueStore : public KeyValueStore {
public:
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const override;
    bool Has(std::string_view section, std::string_view key) const override;
    void Set(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    void EraseSection(std::string_view section) override;

    // Every section name, as first written.
    std::vector<std::string> Sections() const;

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Keys = std::map<std::string, std::string, NoCase>;
    std::map<std::string, Keys, NoCase> sections_;
};

}  // namespace lumetra::webshop
