#include "sources/dbf_layout.h"

#include "shape/text_tools.h"

#include <algorithm>
#include <cctype>

namespace lumetra {
namespace {

unsigned Byte(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }
std::uint32_t Le16(std::string_view b, std::size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }
std::uint32_t Le32(std::string_view b, std::size_t i) { return Le16(b, i) | Le16(b, i + 2) << 16; }
std::uint32_t Be16(std::string_view b, std::size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
std::uint32_t Be32(std::string_view b, std::size_t i) { return Be16(b, i) << 16 | Be16(b, i + 2); }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Memo data never starts inside the memo file's 512-byte header.
constexpr std::uint64_t kMemoHeaderBytes = 512;

}  // namespace

const DbfField* DbfLayout::Find(std::string_view name) const {
    for (const DbfField& field : fields) {
        if (SameName(field.name, name)) return &field;
    }
    return nullptr;
}

bool DbfLayout::FoxProMemo() const { return version == 0xF5 || version == 0xFB || (version >= 0x30 && version <= 0x32); }

bool ParseDbfLayout(std::string_view bytes, DbfLayout& layout, Reason& error) {
    if (bytes.size() < 32) {
        error = LUMETRA_REASON("lumetra::SourceReason", "not a DBF table: shorter than a table header");
        return false;
    }
    DbfLayout result;
    result.version = static_cast<unsigned char>(bytes[0]);
    result.recordCount = Le32(bytes, 4);
    result.headerLength = Le16(bytes, 8);
    result.recordLength = Le16(bytes, 10);
    if (result.headerLength < 33 || result.headerLength > bytes.size() || result.recordLength < 1) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "not a DBF table: header length %1, record length %2"),
                 {std::to_string(result.headerLength), std::to_string(result.recordLength)}};
        return false;
    }
    // Character field lengths with the decimal-count byte as high byte
    // (Clipper, FoxPro); a table whose fields then overrun the record but fit
    // it with the low bytes alone is a dBase III table with a stray byte there.
    for (const bool extended : {true, false}) {
        result.fields.clear();
        std::size_t offset = 1;  // after the deletion flag
        for (std::size_t pos = 32; pos < result.headerLength && bytes[pos] != '\x0D'; pos += 32) {
            if (pos + 32 > result.headerLength) {
                error = LUMETRA_REASON("lumetra::SourceReason", "the field descriptors run past the table header");
                return false;
            }
            const std::string_view descriptor = bytes.substr(pos, 32);
            DbfField field;
            const std::string_view name = descriptor.substr(0, 11);
            field.name = std::string(TrimText(name.substr(0, name.find('\0'))));
            field.type = static_cast<char>(std::toupper(static_cast<unsigned char>(descriptor[11])));
            if (field.type == 'C') {
                field.length = extended ? Le16(descriptor, 16) : Byte(descriptor, 16);
            } else {
                field.length = Byte(descriptor, 16);
                field.decimals = static_cast<int>(Byte(descriptor, 17));
            }
            field.offset = offset;
            offset += field.length;
            result.fields.push_back(std::move(field));
        }
        if (offset <= result.recordLength) break;
        if (!extended) {
            error = {LUMETRA_REASON("lumetra::SourceReason", "the fields need %1 bytes but a record has %2"),
                     {std::to_string(offset), std::to_string(result.recordLength)}};
            return false;
        }
    }
    layout = std::move(result);
    return true;
}

bool MemoFile::ReadAt(std::uint64_t offset, std::size_t count, std::string& out) {
    out.assign(count, '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(out.data(), static_cast<std::streamsize>(count));
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    bytesRead_ += out.size();
    return out.size() == count;
}

bool MemoFile::Open(Reason& error) {
    in_.clear();
    in_.seekg(0, std::ios::end);
    const std::streamoff end = in_.tellg();
    size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    std::string header;
    if (size_ < kMemoHeaderBytes || !ReadAt(0, 32, header)) {
        error = LUMETRA_REASON("lumetra::SourceReason", "the memo file is shorter than its header");
        return false;
    }
    if (kind_ == MemoKind::FoxPro) {
        blockSize_ = Be16(header, 6);
        if (blockSize_ == 0) {
            error = LUMETRA_REASON("lumetra::SourceReason", "the memo file gives a block size of 0");
            return false;
        }
    } else {
        // dBase III leaves the size out (512); dBase IV writes it here.
        blockSize_ = Le16(header, 20);
        if (blockSize_ == 0) blockSize_ = 512;
    }
    return true;
}

bool MemoFile::Read(std::string_view fieldBytes, std::string& text, Reason& error) {
    text.clear();
    std::uint64_t block = 0;
    if (fieldBytes.size() == 4) {
        block = Le32(fieldBytes, 0);
    } else {
        const std::string_view digits = TrimText(fieldBytes);
        if (digits.size() > 10 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            error = LUMETRA_REASON("lumetra::SourceReason", "the memo field holds no block number");
            return false;
        }
        for (char c : digits) block = block * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (block == 0) return true;  // no memo
    const std::uint64_t offset = block * blockSize_;
    if (offset < kMemoHeaderBytes) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "memo block %1 lies inside the memo file's header"),
                 {std::to_string(block)}};
        return false;
    }
    const auto truncated = [&] {
        error = {LUMETRA_REASON("lumetra::SourceReason", "memo block %1 runs past the end of the memo file (truncated?)"),
                 {std::to_string(block)}};
        return false;
    };
    if (offset >= size_) return truncated();
    const std::uint64_t available = size_ - offset;
    std::string head;
    if (kind_ == MemoKind::FoxPro) {
        if (!ReadAt(offset, 8, head)) return truncated();
        const std::uint64_t length = Be32(head, 4);
        if (length > available - 8) return truncated();
        if (!ReadAt(offset + 8, static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxMemoTextBytes)), text))
            return truncated();
        return true;
    }
    if (available >= 8 && ReadAt(offset, 8, head) && head.compare(0, 4, "\xFF\xFF\x08\x00", 4) == 0) {
        // dBase IV block: its length counts the 8 bytes of this block header.
        const std::uint64_t length = Le32(head, 4);
        if (length < 8 || length > available) return truncated();
        if (!ReadAt(offset + 8, static_cast<std::size_t>(std::min<std::uint64_t>(length - 8, kMaxMemoTextBytes)), text))
            return truncated();
        return true;
    }
    // dBase III: the text ends at the first end-of-file byte (0x1A).
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(available, kMaxMemoTextBytes));
    if (!ReadAt(offset, count, text)) return truncated();
    const std::size_t end = text.find('\x1A');
    if (end != std::string::npos) {
        text.resize(end);
    } else if (count == available) {
        text.clear();
        return truncated();
    }
    return true;
}

}  // namespace lumetra
