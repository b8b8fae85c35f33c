#include "webshop/soap_envelope.h"

#include "webshop/webshop_error.h"
#include "webshop/xml_budget.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <sstream>

namespace lumetra::webshop {
namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";

std::string_view LocalName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

pugi::xml_node ChildNamed(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && LocalName(n.name()) == local) return n;
    return {};
}

pugi::xml_node NewEnvelope(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node env = doc.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    env.append_attribute("xmlns:SOAP-ENC") = kEncodingNs;
    pugi::xml_node body = env.append_child("SOAP-ENV:Body");
    body.append_attribute("SOAP-ENV:encodingStyle") = kEncodingNs;
    return body;
}

std::string Serialize(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

std::string FormatDouble(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

pugi::xml_node ParseBody(pugi::xml_document& doc, const std::string& xml) {
    CheckXmlTreeCost(xml, "The answer");
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) throw WebshopError(std::string("The answer is not XML: ") + parsed.description());
    pugi::xml_node env = FirstElement(doc);
    if (!env || LocalName(env.name()) != "Envelope") throw WebshopError("The answer is not a SOAP envelope.");
    pugi::xml_node body = ChildNamed(env, "Body");
    if (!body) throw WebshopError("The SOAP envelope has no body.");
    return body;
}

}  // namespace

std::string BuildRpcEnvelope(const std::string& interfaceNamespace, const std::string& operation,
                             const std::vector<SoapArg>& args) {
    pugi::xml_document doc;
    pugi::xml_node body = NewEnvelope(doc);
    pugi::xml_node call = body.append_child(("NS1:" + operation).c_str());
    call.append_attribute("xmlns:NS1") = interfaceNamespace.c_str();
    for (const SoapArg& arg : args) {
        pugi::xml_node part = call.append_child(arg.name.c_str());
        if (const auto* text = std::get_if<std::string>(&arg.value)) {
            part.append_attribute("xsi:type") = "xsd:string";
            part.text().set(text->c_str());
        } else if (const auto* number = std::get_if<double>(&arg.value)) {
            part.append_attribute("xsi:type") = "xsd:double";
            part.text().set(FormatDouble(*number).c_str());
        } else {
            part.append_attribute("xsi:type") = "xsd:int";
            part.text().set(std::get<int>(arg.value));
        }
    }
    return Serialize(doc);
}

std::string ReadRpcResult(const std::string& responseXml) {
    pugi::xml_document doc;
    pugi::xml_node body = ParseBody(doc, responseXml);
    if (pugi::xml_node fault = ChildNamed(body, "Fault")) {
        std::string text = ChildNamed(fault, "faultstring").child_value();
        if (text.empty()) text = ChildNamed(fault, "faultcode").child_value();
        throw WebshopError("SOAP fault: " + text);
    }
    pugi::xml_node response = FirstElement(body);
    if (!response) throw WebshopError("The SOAP answer holds no result.");
    pugi::xml_node result = FirstElement(response);
    return result ? result.text().get() : "";
}

}  // namespace lumetra::webshop
