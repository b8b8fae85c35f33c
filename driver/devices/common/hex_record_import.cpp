#include "devices/common/hex_record_import.h"

namespace ondex::devices {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int ImportHexRecord(TRACER& driver, std::string_view hex, RecordCheck check) {
    driver.dataValid = false;
    driver.len = 0;
    while (!hex.empty() && IsBlank(hex.front())) hex.remove_prefix(1);
    while (!hex.empty() && IsBlank(hex.back())) hex.remove_suffix(1);

    std::string why;
    if (hex.size() % 2 != 0 || hex.size() / 2 > static_cast<std::size_t>(kBufferSize)) {
        why = "not a whole number of bytes in hex digits";
    }
    std::uint8_t* out = driver.buf.get();
    for (std::size_t i = 0; why.empty() && i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            why = "a character that is no hex digit at " + std::to_string(i + 1);
        else
            out[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    if (why.empty()) why = check({out, hex.size() / 2});
    if (!why.empty()) {
        driver.Notify(kNotARecord, "Not a record of format " + std::to_string(driver.tracerType) + ": " + why + ".");
        return kNotARecord;
    }
    driver.len = static_cast<int>(hex.size() / 2);
    driver.dataValid = true;
    driver.Notify(ONDEX_EVENT_SUCCESS, "Data imported.");
    return 0;
}

}  // namespace ondex::devices
