#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace lumetra::webshop {

struct HttpRequest {
    std::string url;  // http:// or https:// only
    std::string body;  // POST when not empty, else GET
    std::vector<std::string> headers;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    // Certificate authorities to trust (PEM file) in place of the system bundle.
    std::string caFile;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Runs one request with libcurl; certificates are always verified. Throws
// WebshopError with the transport's own text on failure (no HTTP answer). An
// HTTP error status is returned, not thrown: a SOAP fault comes with 500.
HttpResponse HttpExchange(const HttpRequest& request);

// curl_global_init, once per process (the FTP check shares it).
void EnsureCurlInitialised();

}  // namespace lumetra::webshop
