#pragma once
#include <string>

namespace lumetra::webshop {

// The SOAP address of the named service and port of a WSDL 1.1 document.
// Throws WebshopError when the document is not WSDL or lacks them.
std::string FindServiceAddress(const std::string& wsdlXml, const std::string& serviceName, const std::string& portName);

}  // namespace lumetra::webshop
