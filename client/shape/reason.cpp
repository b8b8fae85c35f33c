#include "shape/reason.h"

#include <ostream>
#include <utility>

namespace lumetra {

Reason::Reason(ReasonText text, std::vector<Reason> values) : text_(text), values_(std::move(values)) {}

Reason::Reason(std::string value) : value_(std::move(value)) {}

std::string Reason::English() const {
    return Render([](const ReasonText& t) { return std::string(t.text); });
}

std::string Reason::Render(const std::function<std::string(const ReasonText&)>& translate) const {
    if (text_.text == nullptr) return value_;
    std::vector<std::string> values;
    values.reserve(values_.size());
    for (const Reason& v : values_) values.push_back(v.Render(translate));
    return FillPlaceholders(translate(text_), values);
}

std::ostream& operator<<(std::ostream& out, const Reason& reason) { return out << reason.English(); }

std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace lumetra
