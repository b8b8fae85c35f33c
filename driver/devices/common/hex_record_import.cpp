#include "devices/common/hex_record_import.h"

namespace ondex::devices {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

int ImportHexRecord(TRACER& driver, std::string_view hex) {
    driver.dataValid = false;
    const std::size_t bytes = (hex.size() + 1) / 2;
    if (bytes > static_cast<std::size_t>(kBufferSize)) {
        driver.len = 0;
        driver.Notify(-310, "Input string ecxeeds expected size.");
        return -310;
    }
    std::uint8_t* out = driver.buf.get();
    std::uint8_t previous = 0;
    for (std::size_t i = 0, k = 0; i < hex.size(); i += 2, ++k) {
        const int high = HexDigit(hex[i]);
        if (high >= 0) {
            const int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : -1;
            previous = static_cast<std::uint8_t>(low >= 0 ? high * 16 + low : high);
        }
        out[k] = previous;
    }
    driver.len = static_cast<int>(bytes);
    driver.dataValid = true;
    driver.Notify(9, "Data imported.");
    return 0;
}


}  // namespace ondex::devices
