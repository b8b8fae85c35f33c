#pragma once
// Reference decoding of the OMA data formats, written from the format's
// description, to check what the simulator puts on the wire.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tracersim::test {

inline std::string Unescape(const std::string& data) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == 0x1B && i + 1 < data.size()) {
            out += static_cast<char>(data[++i] & 0x7F);
        } else {
            out += data[i];
        }
    }
    return out;
}

inline std::vector<int> Unpack(const std::string& bytes, int count, std::size_t* consumed = nullptr) {
    std::size_t nibble = 0;
    const auto next = [&]() -> int {
        if (nibble / 2 >= bytes.size()) throw std::out_of_range("packed data too short");
        const auto b = static_cast<std::uint8_t>(bytes[nibble / 2]);
        const int v = (nibble % 2 == 0) ? (b >> 4) : (b & 0xF);
        ++nibble;
        return v;
    };
    const auto byte = [&]() { return (next() << 4) | next(); };
    std::vector<int> out;
    int mode = 16, d = 0;
    while (static_cast<int>(out.size()) < count) {
        const int last = out.empty() ? 0 : out.back();
        if (mode == 16) {
            const int lo = byte(), hi = byte();
            const int v = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
            if (v == -32768) {
                mode = 8;
                continue;
            }
            d = out.empty() ? v : v - last;
            out.push_back(v);
        } else if (mode == 8) {
            const int raw = byte();
            if (raw == 0x80) {
                mode = 4;
                continue;
            }
            if (raw == 0x81) {
                mode = 16;
                continue;
            }
            d = static_cast<std::int8_t>(raw);
            out.push_back(out.empty() ? d : last + d);
        } else {
            const int raw = next();
            if (raw == 8) {
                mode = 8;
                continue;
            }
            d += raw >= 8 ? raw - 16 : raw;
            out.push_back(last + d);
        }
    }
    if (consumed) *consumed = (nibble + 1) / 2;
    return out;
}

// Values of one data record's payload (the text after "R=" up to CR LF).
inline std::vector<int> DecodeRecord(int format, const std::string& payload, int count) {
    std::vector<int> out;
    const std::string data = format == 1 ? payload : Unescape(payload);
    if (format == 1) {
        std::size_t start = 0;
        while (start <= data.size()) {
            std::size_t end = data.find(';', start);
            if (end == std::string::npos) end = data.size();
            out.push_back(std::stoi(data.substr(start, end - start)));
            start = end + 1;
        }
    } else if (format == 2) {
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            out.push_back(static_cast<std::uint8_t>(data[i]) | (static_cast<std::uint8_t>(data[i + 1]) << 8));
        }
    } else if (format == 3) {
        out.push_back(static_cast<std::uint8_t>(data[0]) | (static_cast<std::uint8_t>(data[1]) << 8));
        for (std::size_t i = 2; i < data.size(); ++i) out.push_back(out.back() + static_cast<std::int8_t>(data[i]));
    } else {
        std::size_t consumed = 0;
        out = Unpack(data, count, &consumed);
        if (consumed != data.size()) throw std::runtime_error("packed line length differs from the data");
    }
    return out;
}

// All values of the records `label` that follow the format record `formatLabel`=..;..;..;side.
inline std::vector<int> SideValues(const std::string& records, const std::string& formatLabel, const std::string& side,
                                   const std::string& label) {
    std::vector<int> out;
    int format = 0, count = 0;
    bool inSide = false;
    std::size_t pos = 0;
    while (pos < records.size()) {
        std::size_t eq = records.find('=', pos);
        if (eq == std::string::npos) break;
        const std::string name = records.substr(pos, eq - pos);
        // Binary payloads are escaped and carry no CR or LF.
        const std::size_t end = records.find("\r\n", eq);
        const std::string value = records.substr(eq + 1, end - eq - 1);
        if (name == formatLabel) {
            std::sscanf(value.c_str(), "%d;%d", &format, &count);
            const std::size_t lastSemi = value.find(';', value.find(';', value.find(';') + 1) + 1);
            inSide = value.substr(lastSemi + 1, side.size()) == side;
        } else if (name == "TRCFMT" || name == "ZFMT") {
            inSide = false;
        } else if (inSide && name == label) {
            for (int v : DecodeRecord(format, value, count)) out.push_back(v);
        }
        pos = end + 2;
    }
    return out;
}

}  // namespace tracersim::test
