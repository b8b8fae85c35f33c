#pragma once
#include "webshop/key_value_store.h"
#include "webshop/soap_envelope.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::webshop {

enum class ServiceKind { Calc, B2B };

// How a service is bound: fixed by the services themselves.
struct ServiceBinding {
    const char* interfaceNamespace;
    const char* serviceName;  // WSDL service
    const char* portName;  // WSDL port
    const char* wsdlPath;
    const char* soapPath;
};
const ServiceBinding& BindingOf(ServiceKind kind);

// Section "WEBSHOP" of the settings file: the service hosts as base addresses
// ("https://shop.example", "http://127.0.0.1:8080") and the time-outs.
struct ServiceConfig {
    static constexpr const char* kDefaultB2BHost = "https://b2b.selvano.example";
    static constexpr const char* kDefaultCalcHost = "https://calc.brelo.example";
    static constexpr const char* kDefaultCalcBackupHost = "https://calc2.brelo.example";

    std::string b2bHost = kDefaultB2BHost;
    std::string calcHost = kDefaultCalcHost;
    std::string calcBackupHost = kDefaultCalcBackupHost;
    std::string caFile;  // trusted certificate authorities (PEM) in place of the system bundle
    // The connect time-out, and the time a whole exchange may take.
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{30000};

    // Keys "B2BHost", "CalcHost", "CalcBackupHost", "CAFile", "ConnectTimeout"
    // and "ReceiveTimeout" (seconds).
    static ServiceConfig Read(const KeyValueStore& settings);
};

// Base address + the binding's WSDL or SOAP path; empty for an empty host.
std::string DefaultAddress(ServiceKind kind, bool wsdl, const ServiceConfig& config);
std::string DefaultAddress(ServiceKind kind, bool wsdl, const std::string& host);

struct TraceShapeArgs {
    std::string manufacturer;
    std::string customerId;
    std::string userName;
    std::string password;
    std::string omaData;
    double boxingA = 0;
    double boxingB = 0;
    double dbl = 0;
    std::string name;
};

// One bound service. Every call throws WebshopError on a transport failure,
// an HTTP error or a SOAP fault, and returns the service's answer otherwise.
class SoapService {
public:
    SoapService(ServiceKind kind, std::string endpoint, const ServiceConfig& config,
                std::chrono::seconds extraReceive = std::chrono::seconds(0));

    std::string Call(const std::string& operation, const std::vector<SoapArg>& args) const;
    std::string PutTraceShape(const TraceShapeArgs& a) const;
    std::string CheckStatus() const;
    std::string GetConnectUpdates(const std::string& manufacturer, int customerId, const std::string& password,
                                  const std::string& funcKey, const std::string& funcParams) const;

    ServiceKind kind() const { return kind_; }
    const std::string& endpoint() const { return endpoint_; }

private:
    ServiceKind kind_;
    std::string endpoint_;
    std::string caFile_;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds receiveTimeout_;
};

// The service factory: an empty address takes the default (the WSDL document
// with useWsdl, else the endpoint). With WSDL the document is read and the
// address of the binding's service and port is used; the extra receive time
// applies to the calculation service only.
SoapService CreateService(ServiceKind kind, bool useWsdl, const std::string& address, const ServiceConfig& config,
                          std::chrono::seconds extraReceive = std::chrono::seconds(0));

// The fail-over lookup: the calculation host's and the backup host's WSDL
// addresses in order; the first service that answers "CheckStatus" with "OK"
// is used. Without one, nullopt and one line per address in failures.
std::optional<SoapService> FindCalcService(const ServiceConfig& config, std::chrono::seconds extraReceive,
                                           std::vector<std::string>* failures = nullptr);

}  // namespace lumetra::webshop
