#include "app/gui_loader.h"
#include "breloondex_version.h"

#include "app/module_file.h"
#include "shape/utf8_path.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace lumetra::gui {
namespace {

namespace fs = std::filesystem;

const Entries* Load(std::string& error) {
    const std::vector<fs::path> candidates = ModuleCandidates(error);
    if (candidates.empty()) return nullptr;
    const fs::path* found = nullptr;
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            found = &candidate;
            break;
        }
    }
    if (!found) {
        error = "the part of lumetra that draws pictures and windows is missing: ";
        for (std::size_t i = 0; i < candidates.size(); ++i)
            error += (i == 0 ? candidates.size() > 1 ? "neither " : "" : " nor ") + Utf8FromPath(candidates[i]);
        error += (candidates.size() > 1 ? " exists" : " does not exist") + std::string("; reinstall lumetra");
        return nullptr;
    }
    const LumetraGuiEntriesFunction entriesOf = OpenModule(*found, error);
    if (!entriesOf) return nullptr;
    // The first three fields keep their places in every build.
    const Entries* entries = entriesOf();
    if (entries->level != kModuleLevel || entries->tableSize != sizeof(Entries) ||
        std::strcmp(entries->version, BRELOONDEX_VERSION_STRING) != 0) {
        error = Utf8FromPath(*found) + " belongs to another build of lumetra (version " + entries->version + ", level " +
                std::to_string(entries->level) + "; this program " + BRELOONDEX_VERSION_STRING + ", level " +
                std::to_string(kModuleLevel) + "); reinstall lumetra";
        return nullptr;
    }
    return entries;
}

}  // namespace

const Entries* LoadModule(std::string& error) {
    static std::string firstError;
    static const Entries* const entries = Load(firstError);
    if (!entries) error = firstError;
    return entries;
}

}  // namespace lumetra::gui
