#include "shape/text_tools.h"

#include <algorithm>
#include <charconv>

namespace lumetra {

int SplitFields(std::string_view text, std::string_view separator, std::vector<std::string_view>& fields, int capacity,
                SplitMode mode) {
    fields.clear();
    if (capacity <= 0) return 0;
    std::string_view rest = mode == SplitMode::Raw ? text : TrimText(text);
    const auto keep = [&](std::string_view piece) {
        fields.push_back(piece);
        return static_cast<int>(fields.size()) < capacity;
    };
    const auto findSeparator = [&separator](std::string_view text) {
        return separator.size() == 1 ? text.find(separator[0]) : text.find(separator);
    };
    if (!separator.empty()) {
        for (std::size_t cut = findSeparator(rest); cut != std::string_view::npos; cut = findSeparator(rest)) {
            std::string_view piece = rest.substr(0, cut);
            if (!keep(mode == SplitMode::Trimmed ? TrimText(piece) : piece)) return capacity;
            rest = rest.substr(cut + separator.size());
            if (mode == SplitMode::Trimmed) rest = TrimText(rest);
            if (mode == SplitMode::LeftTrimmed) rest = TrimLeftText(rest);
        }
    }
    if (!TrimText(rest).empty()) keep(rest);
    return static_cast<int>(fields.size());
}

std::string CommaToDot(std::string_view text) {
    std::string out(text);
    if (auto comma = out.find(','); comma != std::string::npos) out[comma] = '.';
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit = text.find(find); hit != std::string_view::npos; hit = text.find(find, pos)) {
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

void BlockAppender::Decimal(long long value) {
    if (used_ + 24 > sizeof buffer_) Flush();
    char* p = buffer_ + used_;
    if (value >= 0 && value < 10000) {
        // Radii in 1/100 mm, most numbers written, from a table of digit pairs.
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        const auto v = static_cast<unsigned>(value);
        const unsigned high = v / 100;
        const unsigned low = v % 100;
        if (high == 0) {
            if (low >= 10) *p++ = kPairs[2 * low];
            *p++ = kPairs[2 * low + 1];
        } else {
            if (high >= 10) *p++ = kPairs[2 * high];
            *p++ = kPairs[2 * high + 1];
            *p++ = kPairs[2 * low];
            *p++ = kPairs[2 * low + 1];
        }
        used_ = static_cast<std::size_t>(p - buffer_);
        return;
    }
    used_ = static_cast<std::size_t>(std::to_chars(p, buffer_ + sizeof buffer_, value).ptr - buffer_);
}

}  // namespace lumetra
