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
// with the fault string for a SOAP fault and for a document that is not a
// SOAP response.
std::string ReadRpcResult(const std::string& responseXml);

// Used by the reference service: the operation's local name and its
// arguments as texts, in document order. Throws WebshopError when the
// document is not an RPC request.
struct RpcRequest {
    std::string operation;
    std::string interfaceNamespace;
    std::vector<std::pair<std::string, std::string>> args;
};
RpcRequest ReadRpcRequest(const std::string& requestXml);
std::string BuildRpcResponse(const std::string& interfaceNamespace, const std::string& operation,
                             const std::string& result);
std::string BuildSoapFault(const std::string& faultString);

}  // namespace lumetra::webshop
