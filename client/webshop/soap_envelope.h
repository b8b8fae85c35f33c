#pragma once
#include <string>
#include <variant>
#include <vector>

namespace lumetra::webshop {

// One argument of an RPC call, in order.
struct SoapArg {
    std::string name;
    std::variant<std::string, double, int> value;
};

// The SOAP 1.1 RPC/encoded request for operation of the interface namespace,
// UTF-8. Every value is written through the XML library, so any text is safe.
std::string BuildRpcEnvelope(const std::string& interfaceNamespace, const std::string& operation,
                             const std::vector<SoapArg>& args);

// The text of the first part of the response element. Throws WebshopError
// with the fault string for a SOAP fault, for a document that is not a SOAP
// response, and for an answer beyond kMaxServiceAnswerBytes or one whose
// document tree would cost more than about four times its size.
std::string ReadRpcResult(const std::string& responseXml);

}  // namespace lumetra::webshop
