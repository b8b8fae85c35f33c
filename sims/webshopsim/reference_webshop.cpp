#include "reference_webshop.h"

#include "sim_soap.h"

#include <httplib.h>
#include <sqlite3.h>

#include <stdexcept>

namespace webshopsim {
namespace {

std::string Wsdl(const Binding& b, const std::string& endpoint) {
    const std::string iface = b.portName.substr(0, b.portName.size() - 4);
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" name=")") +
           iface + R"(service" targetNamespace="http://tempuri.org/">
  <portType name=")" +
           iface + R"("/>
  <binding name=")" +
           iface + R"(binding" type=")" + iface + R"(">
    <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
  </binding>
  <service name="Unrelatedservice">
    <port name=")" +
           b.portName + R"(" binding=")" + iface + R"(binding"><soap:address location="http://127.0.0.1:1/wrong"/></port>
  </service>
  <service name=")" +
           b.serviceName + R"(">
    <port name="OtherPort" binding=")" +
           iface + R"(binding"><soap:address location="http://127.0.0.1:1/wrong"/></port>
    <port name=")" +
           b.portName + R"(" binding=")" + iface + R"(binding"><soap:address location=")" + endpoint + R"("/></port>
  </service>
</definitions>
)";
}

}  // namespace

ReferenceWebshop::ReferenceWebshop(Options options) : options_(std::move(options)) {
    if (sqlite3_open(options_.databasePath.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open the upload database " + options_.databasePath);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY, service TEXT, manufacturer TEXT, "
        "customerid TEXT, username TEXT, omadata TEXT, boxa REAL, boxb REAL, dbl REAL, name TEXT)";
    // CREATE TABLE IF NOT EXISTS keeps the earlier uploads of an existing file.
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create the upload table");
}

ReferenceWebshop::~ReferenceWebshop() {
    Stop();
    sqlite3_close(db_);
}

// Returns the bound port, or 0 when the server is not valid (for instance an unusable certificate
// or key) or binding fails.
int ReferenceWebshop::Start(int port) {
    if (!options_.certificateFile.empty())
        server_ = std::make_unique<httplib::SSLServer>(options_.certificateFile.c_str(), options_.keyFile.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    if (!server_->is_valid()) return 0;
    for (const Binding& b : Bindings()) {
        const std::string service = b.name;
        // The WSDL is built on each request from BaseUrl, so it names the port actually bound.
        server_->Get(b.wsdlPath, [this, &b](const httplib::Request&, httplib::Response& res) {
            res.set_content(Wsdl(b, BaseUrl() + b.soapPath), "text/xml; charset=utf-8");
        });
        server_->Post(b.soapPath, [this, service](const httplib::Request& req, httplib::Response& res) {
            Received received{req.path, req.get_header_value("SOAPAction"), req.get_header_value("Content-Type"), req.body};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(received);
            }
            // The delay comes after the request is recorded, so Requests already shows a call
            // while its answer is pending.
            if (long long delay = delayMs_.load(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            int status = 200;
            std::string answer = HandleSoap(service, received, status);
            res.status = status;
            res.set_content(answer, "text/xml; charset=utf-8");
        });
    }
    // bind_to_any_port returns the chosen port. A fixed port is kept on success and becomes -1 on
    // failure, and any non-positive result resets port_ to 0.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        port_ = 0;
        return 0;
    }
    // listen_after_bind blocks until Stop, so it runs on its own thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to 500 rounds of 2 ms, about one second, for the server to report running. The port
    // is returned even if it never does.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return port_;
}

// The server is stopped before the join, because the listening thread only returns after stop.
void ReferenceWebshop::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string ReferenceWebshop::BaseUrl() const {
    return std::string(options_.certificateFile.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

void ReferenceWebshop::SetRefusal(const std::string& answer) {
    std::lock_guard lock(mutex_);
    refusal_ = answer;
    refuse_ = true;
}

void ReferenceWebshop::SetStatusAnswer(const std::string& answer) {
    std::lock_guard lock(mutex_);
    statusAnswer_ = answer;
}

std::string ReferenceWebshop::HandleSoap(const std::string& service, const Received& request, int& status) {
    const Binding& b = Bindings()[service == "calc" ? 0 : 1];
    SoapCall call;
    try {
        call = ParseSoapCall(request.body);
    } catch (const SoapError& e) {
        status = 500;
        return SoapFault(e.what());
    }
    // For example, namespace urn:x and operation CheckStatus require the header value
    // "urn:x#CheckStatus", double quotes included.
    const std::string expectedAction = "\"" + b.interfaceNamespace + "#" + call.operation + "\"";
    if (call.interfaceNamespace != b.interfaceNamespace || request.soapAction != expectedAction) {
        status = 500;
        return SoapFault("Unknown interface or SOAP action " + request.soapAction);
    }
    // CheckStatus and GetConnectUpdates are answered only for the calc service; PutTraceShape is
    // answered for both.
    if (call.operation == "CheckStatus" && service == "calc") {
        std::lock_guard lock(mutex_);
        return SoapResponse(b.interfaceNamespace, call.operation, statusAnswer_);
    }
    if (call.operation == "GetConnectUpdates" && service == "calc")
        return SoapResponse(b.interfaceNamespace, call.operation, options_.connectUpdatesAnswer);
    if (call.operation == "PutTraceShape") {
        if (refuse_) {
            std::lock_guard lock(mutex_);
            return SoapResponse(b.interfaceNamespace, call.operation,
                                refusal_.empty() ? "ERROR: access denied for " + call.Arg("username") : refusal_);
        }
        // Box and DBL arguments that strtod cannot read become 0.0. The id of 0 is only a
        // placeholder, since the database assigns the real one.
        Upload upload{0,
                      service,
                      call.Arg("manufacturer"),
                      call.Arg("customerid"),
                      call.Arg("username"),
                      call.Arg("OMAdata"),
                      std::strtod(call.Arg("BoxingA").c_str(), nullptr),
                      std::strtod(call.Arg("BoxingB").c_str(), nullptr),
                      std::strtod(call.Arg("DBL").c_str(), nullptr),
                      call.Arg("Name")};
        // A store failure returns id 0 and becomes a SOAP fault with status 500. Success answers
        // with the new row id, for example "OK order 3".
        const long long id = StoreUpload(upload);
        if (id <= 0) {
            status = 500;
            return SoapFault("the upload could not be stored");
        }
        return SoapResponse(b.interfaceNamespace, call.operation, "OK order " + std::to_string(id));
    }
    status = 500;
    return SoapFault("Unknown operation " + call.operation);
}

// The lock is held across prepare, step and last_insert_rowid, so the row id read belongs to this
// insert.
long long ReferenceWebshop::StoreUpload(const Upload& u) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "INSERT INTO uploads (service, manufacturer, customerid, username, omadata, boxa, boxb, dbl, name) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return 0;
    int i = 1;
    // Binds in the order of the INSERT column list: five texts at 1 to 5, doubles at 6 to 8, then
    // name at 9. SQLITE_TRANSIENT makes SQLite copy each string.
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
    // NULL columns become empty strings, and the length comes from column_bytes, so embedded zero
    // bytes survive.
    auto text = [&](int col) {
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, col)) : std::string();
    };
    // Stops at the first result that is not a row, so an error midway returns the rows read so
    // far.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        uploads.push_back({sqlite3_column_int64(stmt, 0), text(1), text(2), text(3), text(4), text(5),
                           sqlite3_column_double(stmt, 6), sqlite3_column_double(stmt, 7), sqlite3_column_double(stmt, 8),
                           text(9)});
    }
    sqlite3_finalize(stmt);
    return uploads;
}

std::vector<ReferenceWebshop::Received> ReferenceWebshop::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace webshopsim
