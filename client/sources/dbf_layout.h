#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include "shape/reason.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A small read-only reader of what shapelib's DBF API does not read right:
// character fields longer than 255 (Clipper and FoxPro keep the length's
// high byte in the descriptor's decimal-count byte) and memo fields, whose
// text lies in a ".dbt" (dBase) or ".fpt" (FoxPro) file beside the table.

struct DbfField {
    std::string name;
    char type = 'C';
    std::size_t offset = 0;  // in the record, after the deletion flag
    std::size_t length = 0;
    int decimals = 0;
};

struct DbfLayout {
    unsigned char version = 0;
    std::uint32_t recordCount = 0;
    std::size_t headerLength = 0;
    std::size_t recordLength = 0;
    std::vector<DbfField> fields;

    // The field of that name without regard to case, or null.
    const DbfField* Find(std::string_view name) const;
    // Whether the table's memo file is a FoxPro ".fpt" (else a dBase ".dbt").
    bool FoxProMemo() const;
};

// Largest header that is read (32 bytes a field: about 2000 fields).
inline constexpr std::size_t kMaxDbfHeaderBytes = 65535;

// The layout from the table's first bytes (at least its header). Every field
// must lie inside the record; false with a reason otherwise.
bool ParseDbfLayout(std::string_view bytes, DbfLayout& layout, Reason& error);

// Memo text is read up to this many bytes; the shape needs about 2 KB.
inline constexpr std::size_t kMaxMemoTextBytes = 64 * 1024;

enum class MemoKind { Dbase, FoxPro };

// A memo file opened on a stream. Block numbers come from the table's memo
// fields: ten ASCII digits (blank for no memo), or four bytes little-endian
// in Visual FoxPro tables.
class MemoFile {
public:
    MemoFile(std::istream& in, MemoKind kind) : in_(in), kind_(kind) {}
    // Reads the memo header (block size); false with a reason when it is bad.
    bool Open(Reason& error);
    // The text of the memo that fieldBytes points to (empty for none). Text
    // beyond kMaxMemoTextBytes is dropped. False with a reason when the field
    // is no block number or the block lies outside the file (truncated).
    bool Read(std::string_view fieldBytes, std::string& text, Reason& error);
    // Bytes read from the memo file so far.
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    bool ReadAt(std::uint64_t offset, std::size_t count, std::string& out);

    std::istream& in_;
    MemoKind kind_;
    std::uint64_t size_ = 0;
    std::uint32_t blockSize_ = 512;
    std::uint64_t bytesRead_ = 0;
};

}  // namespace lumetra
