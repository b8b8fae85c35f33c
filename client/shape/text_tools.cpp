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

char* PutLongDecimal(char* out, long long value) { return std::to_chars(out, out + 20, value).ptr; }

}  // namespace lumetra
