/*
 * Encodes a tracer's value list as OMA data records in one of four formats: ASCII lines of up to
 * ten values, two-byte little-endian absolutes, a two-byte first value followed by one-byte steps,
 * or a nibble-packed stream. PackValues builds the packed stream through NibbleWriter, switching
 * between 16-, 8- and 4-bit modes with marker codes. Every binary form is passed through
 * EscapeBinary and then Record under the given label.
 */
#include "encode.h"

#include <stdexcept>

#include "wire.h"

namespace tracersim {
namespace {

// Collects 4-bit nibbles, high nibble of each byte first.
class NibbleWriter {
public:
    // A high nibble starts a new byte and a low nibble ORs into the last one. An odd count of
    // nibbles therefore leaves the final byte's low half zero.
    void Nibble(int v) {
        if (high_) {
            bytes_ += static_cast<char>((v & 0xF) << 4);
        } else {
            bytes_.back() = static_cast<char>(static_cast<unsigned char>(bytes_.back()) | (v & 0xF));
        }
        high_ = !high_;
    }
    void Byte(int v) {
        Nibble((v >> 4) & 0xF);
        Nibble(v & 0xF);
    }
    // Low byte first, each byte high nibble first.
    void Word(int v) {
        // For example, 0x1234 is written as the bytes 0x34 then 0x12.
        Byte(v & 0xFF);
        Byte((v >> 8) & 0xFF);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    bool high_ = true;
};

enum class Mode { Bits16, Bits8, Bits4 };

std::string AsciiRecords(std::string_view label, const std::vector<int>& values) {
    std::string out;
    // Ten values per record, joined by ';'. For example, 25 values give records of 10, 10 and 5
    // values, and an empty list gives an empty string.
    for (std::size_t i = 0; i < values.size(); i += 10) {
        std::string line;
        for (std::size_t k = i; k < values.size() && k < i + 10; ++k) {
            if (k > i) line += ';';
            line += std::to_string(values[k]);
        }
        out += Record(label, line);
    }
    return out;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(what);
}

}  // namespace

// Starts in 16-bit mode with previous and last step at 0. Each value is written as a signed nibble
// if its step changed by at most 7, else as a byte step if the step fits, else as an absolute
// word. For example, 100, 102, 104 give word 100; then marker word 0x8000 and byte 2 (the second
// difference was -98); then marker byte 0x80 and nibble 0. The value range leaves out -32768, so
// an absolute word never equals 0x8000.
std::string PackValues(const std::vector<int>& values) {
    NibbleWriter w;
    Mode mode = Mode::Bits16;
    int previous = 0;
    int d = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        Check(v >= -32767 && v <= 32767, "value out of the packed range");
        const int diff = v - previous;
        const int second = diff - d;
        if (i > 0 && second >= -7 && second <= 7) {
            // From 16-bit mode, nibbles are reached through 8-bit mode, so both markers are
            // written in turn.
            if (mode == Mode::Bits16) w.Word(-32768 & 0xFFFF), mode = Mode::Bits8;
            if (mode == Mode::Bits8) w.Byte(0x80), mode = Mode::Bits4;
            w.Nibble(second);
        } else if (i > 0 && diff >= -126 && diff <= 127) {
            // Nibble 8 (-8, outside the nibble range) returns to 8-bit mode.
            if (mode == Mode::Bits4) w.Nibble(8), mode = Mode::Bits8;
            if (mode == Mode::Bits16) w.Word(-32768 & 0xFFFF), mode = Mode::Bits8;
            w.Byte(diff & 0xFF);
        } else {
            if (mode == Mode::Bits4) w.Nibble(8), mode = Mode::Bits8;
            // Byte 0x81 returns from 8-bit to 16-bit mode; from nibbles, both markers are written.
            if (mode == Mode::Bits8) w.Byte(0x81), mode = Mode::Bits16;
            w.Word(v & 0xFFFF);
        }
        // The step is kept so the next value's second difference is measured against it.
        d = diff;
        previous = v;
    }
    return w.bytes();
}

std::string DataRecords(std::string_view label, int format, const std::vector<int>& values) {
    std::string data;
    switch (format) {
        case 1:
            return AsciiRecords(label, values);
        case 2:
            for (int v : values) {
                // Low byte first.
                Check(v >= 0 && v <= 0xFFFF, "value out of the binary range");
                data += static_cast<char>(v & 0xFF);
                data += static_cast<char>(v >> 8);
            }
            break;
        case 3:
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int v = values[i];
                if (i == 0) {
                    Check(v >= 0 && v <= 0xFFFF, "value out of the binary range");
                    data += static_cast<char>(v & 0xFF);
                    data += static_cast<char>(v >> 8);
                } else {
                    const int diff = v - values[i - 1];
                    // Unlike the packed steps, the full signed byte range -128..127 is allowed
                    // here, since this format has no markers.
                    Check(diff >= -128 && diff <= 127, "step too large for the differential format");
                    data += static_cast<char>(diff & 0xFF);
                }
            }
            break;
        case 4:
            data = PackValues(values);
            Check(data.size() <= 3000, "packed line longer than 3000 bytes");
            break;
        default:
            throw std::invalid_argument("unknown data format");
    }
    return Record(label, EscapeBinary(data));
}

}  // namespace tracersim
