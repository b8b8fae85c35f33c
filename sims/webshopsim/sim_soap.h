#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The reference service's own reading and writing of SOAP 1.1 RPC/encoded
// messages. It shares nothing with the client's code, so that a mistake in
// the client's envelopes shows up here instead of being read back the same
// way it was written. It is strict where the client must be right: the
// envelope namespace, a typed part for every argument.
namespace webshopsim {

struct SoapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How one of the two services is bound: WSDL names, paths, namespace.
struct Binding {
    std::string name;  // "calc" or "b2b"
    std::string interfaceNamespace;
    std::string serviceName;
    std::string portName;
    std::string wsdlPath;
    std::string soapPath;
};
const std::vector<Binding>& Bindings();

struct SoapCall {
    std::string operation;  // local name of the call element
    std::string interfaceNamespace;  // the call element's namespace
    std::vector<std::pair<std::string, std::string>> args;  // part name, text
    // The text of the part of that name; empty when there is none.
    std::string Arg(const std::string& name) const;
};

// Throws SoapError when the text is not a SOAP 1.1 RPC request.
SoapCall ParseSoapCall(const std::string& xml);
// "<operation>Response" with one "return" part of type xsd:string.
std::string SoapResponse(const std::string& interfaceNamespace, const std::string& operation, const std::string& result);
std::string SoapFault(const std::string& faultString);

}  // namespace webshopsim
