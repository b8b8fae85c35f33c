#pragma once
#include <cstddef>
#include <string_view>

namespace lumetra::webshop {

// Largest service answer or WSDL document that is taken: real ones are a few
// kilobytes.
inline constexpr std::size_t kMaxServiceAnswerBytes = 1024 * 1024;

// Throws WebshopError naming what when parsing xml into a document tree would
// cost more than about four times its size: each element and attribute costs
// the tree tens of bytes, so a text of nothing but tiny nested elements would
// grow twentyfold.
void CheckXmlTreeCost(std::string_view xml, std::string_view what);

}  // namespace lumetra::webshop
