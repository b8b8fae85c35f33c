#pragma once
#include "webshop/key_value_store.h"

#include <memory>
#include <string>

namespace lumetra::webshop {

// "Lumetra.ini" read and written directly: Windows-1252 on disk, CR LF line
// ends, keys matched without regard to case. Every change is written at once
// through a temporary file and a rename, so a crash never leaves half a file.
class IniFileStore : public KeyValueStore {
public:
    // A missing file reads as empty and is created by the first write; a file
    // that cannot be read is left alone (lastError() says so).
    explicit IniFileStore(std::string path);
    ~IniFileStore() override;

    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const override;
    bool Has(std::string_view section, std::string_view key) const override;
    void Set(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    void EraseSection(std::string_view section) override;

    const std::string& path() const { return path_; }
    // Empty after a good write, else what went wrong with the last one.
    const std::string& lastError() const { return lastError_; }

private:
    void Save();

    struct Impl;
    std::string path_;
    std::unique_ptr<Impl> impl_;
    std::string lastError_;
    bool readable_ = true;
};

}  // namespace lumetra::webshop
