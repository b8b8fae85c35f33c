#include "webshop/wsdl.h"

#include "webshop/webshop_error.h"
#include "webshop/xml_budget.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

namespace lumetra::webshop {
namespace {

std::string_view LocalName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

pugi::xml_node ChildNamed(pugi::xml_node parent, std::string_view local, const std::string* nameAttr = nullptr) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || LocalName(n.name()) != local) continue;
        if (!nameAttr || *nameAttr == n.attribute("name").value()) return n;
    }
    return {};
}

}  // namespace

std::string FindServiceAddress(const std::string& wsdlXml, const std::string& serviceName, const std::string& portName) {
    CheckXmlTreeCost(wsdlXml, "The WSDL document");
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(wsdlXml.data(), wsdlXml.size());
    if (!parsed) throw WebshopError(std::string("The WSDL document is not XML: ") + parsed.description());
    pugi::xml_node definitions = doc.document_element();
    if (!definitions || LocalName(definitions.name()) != "definitions")
        throw WebshopError("The document is not a WSDL description.");
    pugi::xml_node service = ChildNamed(definitions, "service", &serviceName);
    if (!service) throw WebshopError("The WSDL document has no service \"" + serviceName + "\".");
    pugi::xml_node port = ChildNamed(service, "port", &portName);
    if (!port) throw WebshopError("The WSDL service \"" + serviceName + "\" has no port \"" + portName + "\".");
    std::string location = ChildNamed(port, "address").attribute("location").value();
    if (location.empty()) throw WebshopError("The WSDL port \"" + portName + "\" gives no address.");
    return location;
}

}  // namespace lumetra::webshop
