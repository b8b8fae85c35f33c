#include "reference_webshop.h"

#include "webshop/soap_envelope.h"
#include "webshop/soap_services.h"
#include "webshop/webshop_error.h"

#include <httplib.h>
#include <sqlite3.h>

#include <stdexcept>

namespace webshopsim {
namespace {

using lumetra::webshop::BindingOf;
using lumetra::webshop::ServiceBinding;
using lumetra::webshop::ServiceKind;

std::string Wsdl(const ServiceBinding& b, const std::string& endpoint) {
    const std::string iface = std::string(b.portName).substr(0, std::string(b.portName).size() - 4);
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" name=")") +
           iface + R"(service" targetNamespace="http://tempuri.org/">
  <portType name=")" + iface + R"("/>
  <binding name=")" + iface + R"(binding" type=")" + iface + R"(">
    <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
  </binding>
  <service name="Unrelatedservice">
    <port name=")" + b.portName + R"(" binding=")" + iface + R"(binding"><soap:address location="http://127.0.0.1:1/wrong"/></port>
  </service>
  <service name=")" + b.serviceName + R"(">
    <port name="OtherPort" binding=")" + iface + R"(binding"><soap:address location="http://127.0.0.1:1/wrong"/></port>
    <port name=")" + b.portName + R"(" binding=")" + iface + R"(binding"><soap:address location=")" + endpoint + R"("/></port>
  </service>
</definitions>
)";
}

std::string Arg(const lumetra::webshop::RpcRequest& r, const std::string& name) {
    for (const auto& [key, value] : r.args)
        if (key == name) return value;
    return {};
}

}  // namespace

ReferenceWebshop::ReferenceWebshop(Options options) : options_(std::move(options)) {
    if (sqlite3_open(options_.databasePath.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open the upload database " + options_.databasePath);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY, service TEXT, manufacturer TEXT, "
        "customerid TEXT, username TEXT, omadata TEXT, boxa REAL, boxb REAL, dbl REAL, name TEXT)";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create the upload table");
}

ReferenceWebshop::~ReferenceWebshop() {
    Stop();
    sqlite3_close(db_);
}

int ReferenceWebshop::Start(int port) {
    if (!options_.certificateFile.empty())
        server_ = std::make_unique<httplib::SSLServer>(options_.certificateFile.c_str(), options_.keyFile.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    if (!server_->is_valid()) return 0;
    for (ServiceKind kind : {ServiceKind::Calc, ServiceKind::B2B}) {
        const ServiceBinding& b = BindingOf(kind);
        const std::string service = kind == ServiceKind::Calc ? "calc" : "b2b";
        server_->Get(b.wsdlPath, [this, &b](const httplib::Request&, httplib::Response& res) {
            res.set_content(Wsdl(b, BaseUrl() + b.soapPath), "text/xml; charset=utf-8");
        });
        server_->Post(b.soapPath, [this, service](const httplib::Request& req, httplib::Response& res) {
            Received received{req.path, req.get_header_value("SOAPAction"), req.get_header_value("Content-Type"),
                              req.body};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(received);
            }
            if (long long delay = delayMs_.load(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            int status = 200;
            std::string answer = HandleSoap(service, received, status);
            res.status = status;
            res.set_content(answer, "text/xml; charset=utf-8");
        });
    }
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        port_ = 0;
        return 0;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return port_;
}

void ReferenceWebshop::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string ReferenceWebshop::BaseUrl() const {
    return std::string(options_.certificateFile.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

void ReferenceWebshop::SetStatusAnswer(const std::string& answer) {
    std::lock_guard lock(mutex_);
    statusAnswer_ = answer;
}

std::string ReferenceWebshop::HandleSoap(const std::string& service, const Received& request, int& status) {
    const ServiceBinding& b = BindingOf(service == "calc" ? ServiceKind::Calc : ServiceKind::B2B);
    lumetra::webshop::RpcRequest rpc;
    try {
        rpc = lumetra::webshop::ReadRpcRequest(request.body);
    } catch (const lumetra::webshop::WebshopError& e) {
        status = 500;
        return lumetra::webshop::BuildSoapFault(e.what());
    }
    const std::string expectedAction = std::string("\"") + b.interfaceNamespace + "#" + rpc.operation + "\"";
    if (rpc.interfaceNamespace != b.interfaceNamespace || request.soapAction != expectedAction) {
        status = 500;
        return lumetra::webshop::BuildSoapFault("Unknown interface or SOAP action " + request.soapAction);
    }
    if (rpc.operation == "CheckStatus" && service == "calc") {
        std::lock_guard lock(mutex_);
        return lumetra::webshop::BuildRpcResponse(b.interfaceNamespace, rpc.operation, statusAnswer_);
    }
    if (rpc.operation == "GetConnectUpdates" && service == "calc")
        return lumetra::webshop::BuildRpcResponse(b.interfaceNamespace, rpc.operation, options_.connectUpdatesAnswer);
    if (rpc.operation == "PutTraceShape") {
        if (refuse_) {
            return lumetra::webshop::BuildRpcResponse(b.interfaceNamespace, rpc.operation,
                                                      "ERROR: access denied for " + Arg(rpc, "username"));
        }
        Upload upload{0,
                      service,
                      Arg(rpc, "manufacturer"),
                      Arg(rpc, "customerid"),
                      Arg(rpc, "username"),
                      Arg(rpc, "OMAdata"),
                      std::strtod(Arg(rpc, "BoxingA").c_str(), nullptr),
                      std::strtod(Arg(rpc, "BoxingB").c_str(), nullptr),
                      std::strtod(Arg(rpc, "DBL").c_str(), nullptr),
                      Arg(rpc, "Name")};
        const long long id = StoreUpload(upload);
        if (id <= 0) {
            status = 500;
            return lumetra::webshop::BuildSoapFault("the upload could not be stored");
        }
        return lumetra::webshop::BuildRpcResponse(b.interfaceNamespace, rpc.operation, "OK order " + std::to_string(id));
    }
    status = 500;
    return lumetra::webshop::BuildSoapFault("Unknown operation " + rpc.operation);
}

long long ReferenceWebshop::StoreUpload(const Upload& u) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "INSERT INTO uploads (service, manufacturer, customerid, username, omadata, boxa, boxb, dbl, name) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return 0;
    int i = 1;
    for (const std::string* text : {&u.service, &u.manufacturer, &u.customerId, &u.userName, &u.omaData})
        sqlite3_bind_text(stmt, i++, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, i++, u.boxingA);
    sqlite3_bind_double(stmt, i++, u.boxingB);
    sqlite3_bind_double(stmt, i++, u.dbl);
    sqlite3_bind_text(stmt, i, u.name.c_str(), static_cast<int>(u.name.size()), SQLITE_TRANSIENT);
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return done ? sqlite3_last_insert_rowid(db_) : 0;
}

std::vector<ReferenceWebshop::Upload> ReferenceWebshop::Uploads() const {
    std::lock_guard lock(mutex_);
    std::vector<Upload> uploads;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT id, service, manufacturer, customerid, username, omadata, boxa, boxb, dbl, name "
                           "FROM uploads ORDER BY id",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return uploads;
    auto text = [&](int col) {
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, col)) : std::string();
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        uploads.push_back({sqlite3_column_int64(stmt, 0), text(1), text(2), text(3), text(4), text(5),
                           sqlite3_column_double(stmt, 6), sqlite3_column_double(stmt, 7),
                           sqlite3_column_double(stmt, 8), text(9)});
    }
    sqlite3_finalize(stmt);
    return uploads;
}

std::vector<ReferenceWebshop::Received> ReferenceWebshop::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace webshopsim
