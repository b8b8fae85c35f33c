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

void AppendPadText(std::string& out, std::string_view text, int width, bool rightAlign) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    if (!rightAlign) {
        const std::string_view kept = text.substr(0, w);
        AppendShort(out, kept);
        out.append(w - kept.size(), ' ');
    } else if (text.size() <= w) {
        for (std::size_t i = text.size(); i < w; ++i) out.push_back(' ');
        AppendShort(out, text);
    } else {
        AppendShort(out, text.substr(text.size() - 1 - w, w));
    }
}

void BlockAppender::Decimal(long long value) {
    if (used_ + 24 > sizeof buffer_) Flush();
    used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
}

std::string PadText(std::string_view text, int width, bool rightAlign) {
    std::string out;
    AppendPadText(out, text, width, rightAlign);
    return out;
}

std::string RepeatChar(char c, int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), c); }

std::string IfThenText(bool flag, std::string_view a, std::string_view b) { return std::string(flag ? a : b); }

}  // namespace lumetra
