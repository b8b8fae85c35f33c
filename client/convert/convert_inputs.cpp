/*
 * Turns the paths given to a conversion into a list of inputs and a list of problems, and names
 * each output. CollectInputs sorts each path by its status. Folders go to CollectFolder, missing
 * paths and files of an unknown kind become problems, and any other file becomes an input as it
 * stands. CollectFolder walks a folder recursively and keeps the regular files of a known kind. Of
 * the DBF files it keeps only order_header.dbf. It records each file's folder relative to the
 * named one and appends the files sorted by path. OutputStem later builds an output's file name
 * from one of these inputs and a shape key.
 */
#include "convert/convert_inputs.h"

#include "shape/utf8_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lumetra {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxKeyInName = 100;

// Lowercases byte by byte through unsigned char so that tolower never gets a negative value;
// "ORDER_HEADER.DBF" compares equal to "order_header.dbf".
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void CollectFolder(const fs::path& root, std::vector<ConvertInput>& inputs, std::vector<ConvertProblem>& problems) {
    std::vector<ConvertInput> found;
    std::error_code ec;
    // Folders that deny permission are skipped rather than ending the walk. The error_code
    // overloads keep failures from throwing: any other error stops the loop and is reported below.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kindError;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(kindError)) continue;
        const fs::path& path = it->path();
        const std::string name = Utf8FromPath(path);
        const SourceKind kind = SourceKindOf(name);
        if (kind == SourceKind::Unknown) continue;
        // The DBF reader reads both tables of a folder from either name.
        if (kind == SourceKind::Dbf && Lower(Utf8FromPath(path.filename())) != "order_header.dbf") continue;
        // For root /data and file /data/a/b/x.oma this gives "a/b". A file directly in root gives
        // ".", which becomes "", the same as for a file named directly.
        std::string relative = Utf8FromPath(path.parent_path().lexically_relative(root));
        if (relative == ".") relative.clear();
        found.push_back({name, kind, relative});
    }
    // Files found before the error are still sorted and kept.
    if (ec)
        problems.push_back(
            {Utf8FromPath(root),
             {LUMETRA_REASON("lumetra::ConvertReason", "the folder could not be read to the end: %1"), {ec.message()}}});
    // Sorting the full path strings makes the order independent of the directory iteration order.
    // Only this folder's files are sorted; inputs from earlier paths keep their place.
    std::sort(found.begin(), found.end(), [](const ConvertInput& a, const ConvertInput& b) { return a.path < b.path; });
    inputs.insert(inputs.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

}  // namespace

void CollectInputs(const std::vector<std::string>& paths, std::vector<ConvertInput>& inputs,
                   std::vector<ConvertProblem>& problems) {
    for (const std::string& path : paths) {
        std::error_code ec;
        // When status fails, ec is set and the status is not "exists", so an unreadable path is
        // also reported as not existing.
        const fs::file_status status = fs::status(PathFromUtf8(path), ec);
        if (fs::is_directory(status)) {
            CollectFolder(PathFromUtf8(path), inputs, problems);
        } else if (!fs::exists(status)) {
            problems.push_back({path, LUMETRA_REASON("lumetra::ConvertReason", "no such file or folder")});
        } else if (const SourceKind kind = SourceKindOf(path); kind == SourceKind::Unknown) {
            problems.push_back({path, LUMETRA_REASON("lumetra::ConvertReason",
                                                     "not a kind of file convert takes (*.oma, *.dat, *.dbf, *.db3, folders)")});
        } else {
            inputs.push_back({path, kind, ""});
        }
    }
}

// An OMA output takes the input's stem and ignores the key. Other kinds get the source name, "_"
// and the key cut to kMaxKeyInName bytes, with each byte other than an ASCII letter, digit, '-',
// '.' or '_' made '_'. For example, shapes.db3 with key "A 1/2" gives "shapes_A_1_2".
std::string OutputStem(const ConvertInput& input, const std::string& key) {
    if (input.kind == SourceKind::Oma) return Utf8FromPath(PathFromUtf8(input.path).stem());
    std::string safe = key.substr(0, kMaxKeyInName);
    for (char& c : safe) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.' && c != '_') c = '_';
    }
    const std::string source = input.kind == SourceKind::Dbf ? "orders" : Utf8FromPath(PathFromUtf8(input.path).stem());
    return source + "_" + safe;
}

}  // namespace lumetra
