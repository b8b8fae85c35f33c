#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace lumetra {

// An English sentence template with placeholders %1..%9 and the context the
// windows translate it in. Written with LUMETRA_REASON so that lupdate finds
// the template (scripts/update-translations.sh names the macro).
struct ReasonText {
    const char* context;
    const char* text;
};
#define LUMETRA_REASON(context, text) (::lumetra::ReasonText{(context), (text)})

// Why something failed, as the layers without Qt say it: a template and its
// values, so that the windows and the commands can show it in the user's
// language. A value is shown as it is (a name, a number, the system's own
// error text); a value may itself be a reason. Empty: nothing failed.
class Reason {
public:
    Reason() = default;
    Reason(ReasonText text, std::vector<Reason> values = {});
    // A value shown as it is, never translated.
    Reason(std::string value);  // implicit: values and reasons mix in one list

    bool empty() const { return text_.text == nullptr && value_.empty(); }
    // The sentence with every template as given (English).
    std::string English() const;
    // The sentence with every template passed through translate first.
    std::string Render(const std::function<std::string(const ReasonText&)>& translate) const;

private:
    ReasonText text_{nullptr, nullptr};
    std::string value_;
    std::vector<Reason> values_;
};

// The English sentence, for logs and test messages.
std::ostream& operator<<(std::ostream& out, const Reason& reason);

// text with %1..%9 replaced by values[0..8] in one pass: a value's own "%2"
// stays as it is. A placeholder without a value, and "%" before anything but
// a digit 1-9, are kept.
std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& values);

}  // namespace lumetra
