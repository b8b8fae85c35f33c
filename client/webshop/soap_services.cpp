#include "webshop/soap_services.h"

#include "webshop/http_client.h"
#include "webshop/webshop_error.h"
#include "webshop/wsdl.h"

#include <algorithm>
#include <array>

namespace lumetra::webshop {
namespace {

constexpr ServiceBinding kCalc{"urn:BreloCalcServiceIntf-IBreloCalcService", "IBreloCalcServiceservice", "IBreloCalcServicePort",
                               "/cgi-bin/BreloCalcServicedll.dll/wsdl/IBreloCalcService",
                               "/cgi-bin/BreloCalcServicedll.dll/soap/IBreloCalcService"};
constexpr ServiceBinding kB2B{"urn:B2BServiceIntf-IB2BService", "IB2BServiceservice", "IB2BServicePort",
                              "/service/B2BService.dll/wsdl/IB2BService", "/service/B2BService.dll/soap/IB2BService"};

std::string TrimSlash(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

std::chrono::milliseconds Seconds(const KeyValueStore& s, const char* key, std::chrono::milliseconds fallback) {
    const int value = s.GetInt("WEBSHOP", key, -1);
    return value > 0 ? std::chrono::milliseconds(value * 1000LL) : fallback;
}

}  // namespace

const ServiceBinding& BindingOf(ServiceKind kind) { return kind == ServiceKind::Calc ? kCalc : kB2B; }

ServiceConfig ServiceConfig::Read(const KeyValueStore& s) {
    ServiceConfig c;
    c.b2bHost = s.Get("WEBSHOP", "B2BHost", kDefaultB2BHost);
    c.calcHost = s.Get("WEBSHOP", "CalcHost", kDefaultCalcHost);
    c.calcBackupHost = s.Get("WEBSHOP", "CalcBackupHost", kDefaultCalcBackupHost);
    c.caFile = s.Get("WEBSHOP", "CAFile");
    c.connectTimeout = Seconds(s, "ConnectTimeout", c.connectTimeout);
    c.receiveTimeout = Seconds(s, "ReceiveTimeout", c.receiveTimeout);
    return c;
}

std::string DefaultAddress(ServiceKind kind, bool wsdl, const std::string& host) {
    if (host.empty()) return {};
    const ServiceBinding& b = BindingOf(kind);
    return TrimSlash(host) + (wsdl ? b.wsdlPath : b.soapPath);
}

std::string DefaultAddress(ServiceKind kind, bool wsdl, const ServiceConfig& config) {
    return DefaultAddress(kind, wsdl, kind == ServiceKind::Calc ? config.calcHost : config.b2bHost);
}

SoapService::SoapService(ServiceKind kind, std::string endpoint, const ServiceConfig& config, std::chrono::seconds extraReceive)
    : kind_(kind),
      endpoint_(std::move(endpoint)),
      caFile_(config.caFile),
      connectTimeout_(config.connectTimeout),
      receiveTimeout_(config.receiveTimeout + (kind == ServiceKind::Calc ? extraReceive : std::chrono::seconds(0))) {}

std::string SoapService::Call(const std::string& operation, const std::vector<SoapArg>& args) const {
    const ServiceBinding& b = BindingOf(kind_);
    HttpRequest request;
    request.url = endpoint_;
    request.body = BuildRpcEnvelope(b.interfaceNamespace, operation, args);
    request.headers = {"Content-Type: text/xml; charset=utf-8",
                       std::string("SOAPAction: \"") + b.interfaceNamespace + "#" + operation + "\""};
    request.connectTimeout = std::min(connectTimeout_, receiveTimeout_);
    request.totalTimeout = receiveTimeout_;
    request.caFile = caFile_;
    HttpResponse response = HttpExchange(request);
    if (response.status != 200 && response.status != 500)
        throw WebshopError(endpoint_ + ": HTTP status " + std::to_string(response.status));
    try {
        return ReadRpcResult(response.body);
    } catch (const WebshopError& e) {
        if (response.status == 500 && std::string(e.what()).rfind("SOAP fault", 0) != 0)
            throw WebshopError(endpoint_ + ": HTTP status 500");
        throw WebshopError(endpoint_ + ": " + e.what());
    }
}

std::string SoapService::PutTraceShape(const TraceShapeArgs& a) const {
    return Call("PutTraceShape", {{"manufacturer", a.manufacturer},
                                  {"customerid", a.customerId},
                                  {"username", a.userName},
                                  {"password", a.password},
                                  {"OMAdata", a.omaData},
                                  {"BoxingA", a.boxingA},
                                  {"BoxingB", a.boxingB},
                                  {"DBL", a.dbl},
                                  {"Name", a.name}});
}

std::string SoapService::CheckStatus() const { return Call("CheckStatus", {}); }

std::string SoapService::GetConnectUpdates(const std::string& manufacturer, int customerId, const std::string& password,
                                           const std::string& funcKey, const std::string& funcParams) const {
    return Call("GetConnectUpdates", {{"manufacturer", manufacturer},
                                      {"customerid", customerId},
                                      {"password", password},
                                      {"funckey", funcKey},
                                      {"funcparms", funcParams}});
}

SoapService CreateService(ServiceKind kind, bool useWsdl, const std::string& address, const ServiceConfig& config,
                          std::chrono::seconds extraReceive) {
    const std::string url = address.empty() ? DefaultAddress(kind, useWsdl, config) : address;
    if (!useWsdl) return SoapService(kind, url, config, extraReceive);
    HttpRequest request;
    request.url = url;
    request.connectTimeout = std::min(config.connectTimeout, config.receiveTimeout);
    request.totalTimeout = config.receiveTimeout;
    request.caFile = config.caFile;
    HttpResponse response = HttpExchange(request);
    if (response.status != 200) throw WebshopError(url + ": HTTP status " + std::to_string(response.status));
    const ServiceBinding& b = BindingOf(kind);
    try {
        return SoapService(kind, FindServiceAddress(response.body, b.serviceName, b.portName), config, extraReceive);
    } catch (const WebshopError& e) {
        throw WebshopError(url + ": " + e.what());
    }
}

std::optional<SoapService> FindCalcService(const ServiceConfig& config, std::chrono::seconds extraReceive,
                                           std::vector<std::string>* failures) {
    // Room for ten addresses; the first two are set.
    std::array<std::string, 10> addresses{DefaultAddress(ServiceKind::Calc, true, config.calcHost),
                                          DefaultAddress(ServiceKind::Calc, true, config.calcBackupHost)};
    for (const std::string& address : addresses) {
        if (address.empty()) continue;
        try {
            SoapService service = CreateService(ServiceKind::Calc, true, address, config, extraReceive);
            const std::string status = service.CheckStatus();
            if (status == "OK") return service;
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): one message per failed address
            if (failures) failures->push_back(address + ": CheckStatus answered \"" + status + "\"");
        } catch (const WebshopError& e) {
            if (failures) failures->push_back(e.what());
        }
    }
    return std::nullopt;
}

}  // namespace lumetra::webshop
