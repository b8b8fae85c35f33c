/*
 * Reads SOAP 1.1 RPC/encoded requests into an operation name, its namespace and named text
 * arguments, and writes string responses and server faults as envelope text. ParseSoapCall
 * resolves every prefix by walking xmlns declarations upwards through NamespaceOf, then requires
 * the envelope, a Body as the last element child, exactly one call element and an xsi:type on each
 * part, throwing SoapError at the first breach. The writers build the text directly, pass each
 * value through Escaped and wrap it with Envelope, which declares the soap, xsi and xsd prefixes
 * that the response body uses. Bindings keeps both services' fixed names and paths in one static
 * list.
 */
#include "sim_soap.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

namespace webshopsim {
namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSchemaInstanceNs = "http://www.w3.org/2001/XMLSchema-instance";

// Splits at the first colon: "soap:Body" gives "soap"; a name without a colon gives an empty view,
// which NamespaceOf reads as the default namespace.
std::string_view PrefixOf(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
}

// "soap:Body" gives "Body"; a name without a colon comes back whole.
std::string_view LocalOf(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The namespace a prefix stands for at node, from the nearest declaration.
std::string NamespaceOf(pugi::xml_node node, std::string_view prefix) {
    // An empty prefix looks up the default "xmlns" declaration. The walk stops at the first
    // non-element ancestor, so an undeclared prefix yields an empty string, which no namespace
    // constant equals.
    const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    return {};
}

// Compares the resolved namespace URI, not the prefix, so "s:Envelope" with xmlns:s bound to the
// envelope namespace matches as well as "soap:Envelope".
bool Is(pugi::xml_node node, const char* ns, std::string_view local) {
    return node.type() == pugi::node_element && LocalOf(node.name()) == local && NamespaceOf(node, PrefixOf(node.name())) == ns;
}

// Keeps element children only, so whitespace text, comments and processing instructions between
// elements neither count as parts nor shift which child is last.
std::vector<pugi::xml_node> Elements(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element) out.push_back(n);
    return out;
}

// Text for element content or attribute values; CR and TAB as references so
// that they survive the reader's line-end normalisation.
std::string Escaped(std::string_view text) {
    // Reserves the input's size as a lower bound; each escaped character adds to it. Single quotes
    // pass through unchanged; every attribute written in this file is double-quoted.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The body is inserted as given, so callers must pass finished markup; the xsi and xsd
// declarations here are what SoapResponse's xsi:type="xsd:string" relies on.
std::string Envelope(const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soap:Envelope xmlns:soap=\"") + kEnvelopeNs +
           "\" xmlns:xsi=\"" + kSchemaInstanceNs + "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" + body +
           "</soap:Body></soap:Envelope>\n";
}

}  // namespace

// A function-local static, built once on first call and returned by reference for the rest of the
// program.
const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings{
        {"calc", "urn:BreloCalcServiceIntf-IBreloCalcService", "IBreloCalcServiceservice", "IBreloCalcServicePort",
         "/cgi-bin/BreloCalcServicedll.dll/wsdl/IBreloCalcService", "/cgi-bin/BreloCalcServicedll.dll/soap/IBreloCalcService"},
        {"b2b", "urn:B2BServiceIntf-IB2BService", "IB2BServiceservice", "IB2BServicePort",
         "/service/B2BService.dll/wsdl/IB2BService", "/service/B2BService.dll/soap/IB2BService"},
    };
    return bindings;
}

// Linear search in arrival order: with duplicate part names the first wins, and a missing part
// gives the same empty string as an empty one.
std::string SoapCall::Arg(const std::string& name) const {
    for (const auto& [key, value] : args)
        if (key == name) return value;
    return {};
}

SoapCall ParseSoapCall(const std::string& xml) {
    pugi::xml_document doc;
    if (const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size()); !parsed)
        throw SoapError(std::string("request is not XML: ") + parsed.description());
    const pugi::xml_node envelope = doc.document_element();
    if (!Is(envelope, kEnvelopeNs, "Envelope")) throw SoapError("request is not a SOAP 1.1 envelope");
    const std::vector<pugi::xml_node> parts = Elements(envelope);
    // Only the last element child must be Body; a Header or any other element before it is not
    // examined.
    if (parts.empty() || !Is(parts.back(), kEnvelopeNs, "Body")) throw SoapError("envelope has no Body");
    const std::vector<pugi::xml_node> calls = Elements(parts.back());
    // Both an empty Body and a Body with two calls are refused.
    if (calls.size() != 1) throw SoapError("Body must hold exactly one call");
    const pugi::xml_node call = calls.front();
    SoapCall result;
    result.operation = std::string(LocalOf(call.name()));
    result.interfaceNamespace = NamespaceOf(call, PrefixOf(call.name()));
    if (result.interfaceNamespace.empty()) throw SoapError("call " + result.operation + " has no namespace");
    for (const pugi::xml_node part : Elements(call)) {
        const std::string name(LocalOf(part.name()));
        // RPC/encoded: every part says its type through xsi:type.
        std::string typeAttribute;
        // Scans every attribute because the xsi prefix may be any name; only the presence of a
        // type is checked, never its value.
        for (const pugi::xml_attribute a : part.attributes()) {
            const std::string_view qualified = a.name();
            if (LocalOf(qualified) == "type" && NamespaceOf(part, PrefixOf(qualified)) == kSchemaInstanceNs)
                typeAttribute = a.value();
        }
        if (typeAttribute.empty()) throw SoapError("part " + name + " has no xsi:type");
        // A part with child elements, such as an array or a structure, is refused; only flat text
        // values are taken.
        if (!Elements(part).empty()) throw SoapError("part " + name + " is not a simple value");
        // text() reads the first text child, so an empty element gives an empty argument;
        // arguments keep their document order.
        result.args.emplace_back(name, part.text().get());
    }
    return result;
}

// The operation goes into the element name unescaped, while the namespace and the result text are
// escaped.
std::string SoapResponse(const std::string& interfaceNamespace, const std::string& operation, const std::string& result) {
    return Envelope("<ns:" + operation + "Response xmlns:ns=\"" + Escaped(interfaceNamespace) +
                    "\" soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                    "<return xsi:type=\"xsd:string\">" +
                    Escaped(result) + "</return></ns:" + operation + "Response>");
}

// The fault code is always soap:Server; only the fault string varies.
std::string SoapFault(const std::string& faultString) {
    return Envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + Escaped(faultString) +
                    "</faultstring></soap:Fault>");
}

}  // namespace webshopsim
