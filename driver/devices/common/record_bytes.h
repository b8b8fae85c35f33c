#pragma once
// Reading fixed-layout device records. A record may be shorter than its
// layout (an imported text, a cut-off transfer): bytes past its end read 0,
// so no decoder ever looks beyond the data it was given.
#include <cstdint>
#include <string_view>

namespace ondex::devices {

class RecordView {
public:
    RecordView(const std::uint8_t* data, int length) : data_(data), length_(length < 0 ? 0 : length) {}

    int Length() const { return length_; }
    std::uint8_t Byte(int offset) const { return offset >= 0 && offset < length_ ? data_[offset] : std::uint8_t{0}; }
    // A signed byte (a difference between neighbouring points).
    int Diff(int offset) const { return static_cast<std::int8_t>(Byte(offset)); }
    int WordBE(int offset) const { return Byte(offset) << 8 | Byte(offset + 1); }
    int WordLE(int offset) const { return Byte(offset) | Byte(offset + 1) << 8; }
    int Word(int offset, bool bigEndian) const { return bigEndian ? WordBE(offset) : WordLE(offset); }
    std::uint32_t LongBE(int offset) const {
        return static_cast<std::uint32_t>(WordBE(offset)) << 16 | static_cast<std::uint32_t>(WordBE(offset + 2));
    }
    std::string_view Text(int offset, int count) const {
        if (offset < 0 || offset >= length_) return {};
        if (count > length_ - offset) count = length_ - offset;
        return {reinterpret_cast<const char*>(data_ + offset), static_cast<std::size_t>(count)};
    }

private:
    const std::uint8_t* data_;
    int length_;
};

}  // namespace ondex::devices
