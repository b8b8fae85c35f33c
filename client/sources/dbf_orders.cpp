#include "sources/dbf_orders.h"

#include "shape/numbers.h"
#include "shape/text_tools.h"
#include "shape/utf8_path.h"
#include "sources/dbf_layout.h"
#include "sources/shapelib_hooks.h"
#include "sources/source_file.h"

#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// shapelib reports through a hook; the message becomes part of ours instead
// of going to standard error.
thread_local std::string g_shapelibMessage;
void KeepShapelibMessage(const char* message) { g_shapelibMessage = message ? message : ""; }

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// One table: shapelib reads the records and every field whose place in the
// record it knows; long character fields and memo fields come from the
// table's own field descriptors and memo file.
class OrderTable {
public:
    ~OrderTable() {
        if (handle_) DBFClose(handle_);
    }

    bool Open(const std::string& path, Reason& error) {
        name_ = Utf8FromPath(PathFromUtf8(path).filename());
        if (Reason why = CheckSourceFile(path, kMaxDbfTableBytes); !why.empty()) return Fail(error, std::move(why));
        std::string head(kMaxDbfHeaderBytes, '\0');
        {
            std::ifstream in(PathFromUtf8(path), std::ios::binary);
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        }
        if (Reason why; !ParseDbfLayout(head, layout_, why)) return Fail(error, std::move(why));
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(PathFromUtf8(path), ec);
        const std::uintmax_t needed = layout_.headerLength + std::uintmax_t{layout_.recordCount} * layout_.recordLength;
        if (ec || size < needed) {
            return Fail(error, {LUMETRA_REASON("lumetra::SourceReason",
                                               "the table announces %1 records but the file ends before them (truncated)"),
                                {std::to_string(layout_.recordCount)}});
        }
        SAHooks hooks;
        SetupFileHooks(&hooks);
        hooks.Error = KeepShapelibMessage;
        g_shapelibMessage.clear();
        handle_ = DBFOpenLL(path.c_str(), "rb", &hooks);
        if (!handle_)
            return Fail(error,
                        {LUMETRA_REASON("lumetra::SourceReason", "shapelib cannot open the table: %1"), {g_shapelibMessage}});
        path_ = path;
        return true;
    }

    // The field, or a message naming the table and the field.
    const DbfField* Require(std::string_view name, Reason& error) {
        const DbfField* field = layout_.Find(name);
        if (!field)
            error = {LUMETRA_REASON("lumetra::SourceReason", "%1: the table has no field %2"), {name_, std::string(name)}};
        if (field && field->type == 'M' && !memo_ && !OpenMemo(error)) return nullptr;
        return field;
    }

    int Count() const { return DBFGetRecordCount(handle_); }
    bool Deleted(int record) const { return DBFIsRecordDeleted(handle_, record) != 0; }

    // The field's text with blanks trimmed, as shapelib gives character
    // fields; valid until the next call on this table.
    std::optional<std::string_view> Text(int record, const DbfField& field, Reason& error) {
        const int index = ShapelibIndex(field);
        if (index >= 0) {
            const char* value = DBFReadStringAttribute(handle_, record, index);
            if (value) return Keep(TrimText(value));
        } else {
            const char* tuple = DBFReadTuple(handle_, record);
            if (tuple) {
                const std::string_view raw(tuple + field.offset, field.length);
                if (field.type != 'M') return Keep(TrimText(raw));
                return Memo(record, raw, error);
            }
        }
        error = {LUMETRA_REASON("lumetra::SourceReason", "%1: cannot read record %2 %3"),
                 {name_, std::to_string(record + 1), g_shapelibMessage}};
        return std::nullopt;
    }

private:
    std::string_view Keep(std::string_view text) {
        scratch_.assign(text);
        return scratch_;
    }

    // Many records may point at one memo block: each block is read once.
    std::optional<std::string_view> Memo(int record, std::string_view reference, Reason& error) {
        const auto cached = memoTexts_.find(std::string(reference));
        if (cached != memoTexts_.end()) return cached->second;
        std::string text;
        if (Reason why; !memo_->Read(reference, text, why)) {
            error = {LUMETRA_REASON("lumetra::SourceReason", "%1 record %2: %3"),
                     {name_, std::to_string(record + 1), std::move(why)}};
            return std::nullopt;
        }
        if (memo_->bytesRead() > kMaxMemoBytesRead) {
            error = {LUMETRA_REASON("lumetra::SourceReason", "%1: its memo texts exceed %2 MB; the table is not read"),
                     {name_, std::to_string(kMaxMemoBytesRead / (1024 * 1024))}};
            return std::nullopt;
        }
        return memoTexts_.emplace(std::string(reference), std::string(TrimText(text))).first->second;
    }

    bool Fail(Reason& error, Reason why) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "%1: %2"), {name_, std::move(why)}};
        return false;
    }

    // shapelib's index of the field when shapelib places it where the
    // descriptors do; -1 when it cannot read it (memo, long character field,
    // or a field behind one).
    int ShapelibIndex(const DbfField& field) const {
        if (field.type == 'M' || DBFGetFieldCount(handle_) != static_cast<int>(layout_.fields.size())) return -1;
        std::size_t offset = 1;
        for (int i = 0; i < DBFGetFieldCount(handle_); ++i) {
            int width = 0;
            DBFGetFieldInfo(handle_, i, nullptr, &width, nullptr);
            const DbfField& mine = layout_.fields[static_cast<std::size_t>(i)];
            if (&mine == &field) return offset == mine.offset && static_cast<std::size_t>(width) == mine.length ? i : -1;
            offset += static_cast<std::size_t>(width);
        }
        return -1;
    }

    bool OpenMemo(Reason& error) {
        const bool foxPro = layout_.FoxProMemo();
        const fs::path table = PathFromUtf8(path_);
        const std::string memoName = Utf8FromPath(table.stem()) + (foxPro ? ".fpt" : ".dbt");
        const std::string memoPath = FindInDirectory(Utf8FromPath(table.parent_path()), memoName);
        if (memoPath.empty())
            return Fail(error, {LUMETRA_REASON("lumetra::SourceReason", "its memo file %1 is missing"), {memoName}});
        // A FIFO or device in its place would block the import for ever.
        if (Reason why = CheckSourceFile(memoPath, std::numeric_limits<std::uintmax_t>::max()); !why.empty())
            return Fail(error, {LUMETRA_REASON("lumetra::SourceReason", "%1: %2"), {memoName, std::move(why)}});
        memoStream_.open(PathFromUtf8(memoPath), std::ios::binary);
        if (!memoStream_)
            return Fail(error, {LUMETRA_REASON("lumetra::SourceReason", "cannot open its memo file %1"), {memoName}});
        auto memo = std::make_unique<MemoFile>(memoStream_, foxPro ? MemoKind::FoxPro : MemoKind::Dbase);
        if (Reason why; !memo->Open(why))
            return Fail(error, {LUMETRA_REASON("lumetra::SourceReason", "%1: %2"), {memoName, std::move(why)}});
        memo_ = std::move(memo);
        return true;
    }

    std::string name_;
    std::string path_;
    DBFHandle handle_ = nullptr;
    DbfLayout layout_;
    std::ifstream memoStream_;
    std::unique_ptr<MemoFile> memo_;
    std::unordered_map<std::string, std::string> memoTexts_;
    std::string scratch_;
};

ShapeList Failed(Reason error) { return {{}, false, std::move(error)}; }

}  // namespace

ShapeList ReadDbfOrders(const std::string& chosenFile) {
    Reason error = CheckSourceFile(chosenFile, std::numeric_limits<std::uintmax_t>::max());
    if (!error.empty()) return Failed(error);
    const std::string dir = Utf8FromPath(PathFromUtf8(chosenFile).parent_path());
    OrderTable header;
    OrderTable shapes;
    for (auto [table, name] : {std::pair{&header, "order_header.dbf"}, std::pair{&shapes, "order_shape.dbf"}}) {
        const std::string path = FindInDirectory(dir, name);
        if (path.empty())
            return Failed({LUMETRA_REASON("lumetra::SourceReason", "%1 is missing beside the chosen file"), {std::string(name)}});
        if (!table->Open(path, error)) return Failed(error);
    }
    const DbfField* headerNumber = header.Require("ORDNUMB", error);
    const DbfField* reference = headerNumber ? header.Require("REFERENCE", error) : nullptr;
    const DbfField* entryDate = reference ? header.Require("ENTRYDATE", error) : nullptr;
    const DbfField* shapeNumber = entryDate ? shapes.Require("ORDNUMB", error) : nullptr;
    const DbfField* form = shapeNumber ? shapes.Require("FORM", error) : nullptr;
    const DbfField* hbox = form ? shapes.Require("HBOX", error) : nullptr;
    const DbfField* vbox = hbox ? shapes.Require("VBOX", error) : nullptr;
    const DbfField* dbl = vbox ? shapes.Require("DBL", error) : nullptr;
    if (!dbl) return Failed(error);

    // Header records by order number; the first of equal numbers is the one found.
    std::unordered_map<std::string, int> headerOf;
    for (int record = 0; record < header.Count(); ++record) {
        if (header.Deleted(record)) continue;
        const std::optional<std::string_view> number = header.Text(record, *headerNumber, error);
        if (!number) return Failed(error);
        headerOf.emplace(Upper(*number), record);
    }

    ShapeList list;
    std::unordered_set<std::string> listed;
    for (int record = shapes.Count() - 1; record >= 0; --record) {
        if (shapes.Deleted(record)) continue;
        std::optional<std::string_view> text = shapes.Text(record, *form, error);
        if (!text) return Failed(error);
        if (text->substr(0, 2) != "50") continue;
        const std::optional<std::string_view> number = shapes.Text(record, *shapeNumber, error);
        if (!number) return Failed(error);
        const auto found = headerOf.find(Upper(*number));
        if (found == headerOf.end()) continue;  // a shape without its order
        const std::optional<std::string_view> key = header.Text(found->second, *headerNumber, error);
        if (!key) return Failed(error);
        if (listed.contains(std::string(*key))) continue;
        if (list.entries.size() == kShapeListCapacity) {
            list.cut = true;
            break;
        }
        ShapeEntry entry;
        entry.shapeNr = *key;
        // Read again: the views above last only until the table's next read.
        text = shapes.Text(record, *form, error);
        if (!text) return Failed(error);
        entry.shapeData = SubText(*text, 12, 2002);
        std::string values[5];
        const DbfField* columns[5] = {hbox, vbox, dbl, reference, entryDate};
        for (int i = 0; i < 5; ++i) {
            const std::optional<std::string_view> value =
                i < 3 ? shapes.Text(record, *columns[i], error) : header.Text(found->second, *columns[i], error);
            if (!value) return Failed(error);
            values[i] = *value;
        }
        entry.boxingA = ParseDecimal(values[0]);
        entry.boxingB = ParseDecimal(values[1]);
        entry.stegbreite = ParseDecimal(values[2]);
        entry.listLine = entry.shapeNr + " | " + values[3] + " (" + values[4] + ")";
        listed.insert(entry.shapeNr);
        list.entries.push_back(std::move(entry));
    }
    return list;
}

}  // namespace lumetra
