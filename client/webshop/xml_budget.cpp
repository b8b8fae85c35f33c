#include "webshop/xml_budget.h"

#include "webshop/webshop_error.h"

#include <algorithm>
#include <string>

namespace lumetra::webshop {
namespace {

// What the XML library spends on an element or attribute (64-bit), with a
// margin; each begins with '<' or carries a '='.
constexpr std::size_t kElementCost = 80;
constexpr std::size_t kAttributeCost = 48;

}  // namespace

void CheckXmlTreeCost(std::string_view xml, std::string_view what) {
    if (xml.size() > kMaxServiceAnswerBytes) {
        throw WebshopError(std::string(what) + " has " + std::to_string(xml.size()) + " bytes; at most " +
                           std::to_string(kMaxServiceAnswerBytes) + " are read");
    }
    const auto elements = static_cast<std::size_t>(std::count(xml.begin(), xml.end(), '<'));
    const auto attributes = static_cast<std::size_t>(std::count(xml.begin(), xml.end(), '='));
    // The tree besides the text itself and the parser's copy of it.
    if (elements * kElementCost + attributes * kAttributeCost > 2 * xml.size() + 64 * 1024) {
        throw WebshopError(std::string(what) + " holds too many elements for its size (" + std::to_string(elements) + " in " +
                           std::to_string(xml.size()) + " bytes); it is not read");
    }
}

}  // namespace lumetra::webshop
