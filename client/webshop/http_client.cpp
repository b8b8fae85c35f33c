#include "webshop/http_client.h"

#include "webshop/cancel_flag.h"

#include "webshop/webshop_error.h"
#include "webshop/xml_budget.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace lumetra::webshop {
namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (body->size() + n > kMaxServiceAnswerBytes) return 0;  // aborts the transfer
    body->append(data, n);
    return n;
}

}  // namespace

void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse HttpExchange(const HttpRequest& request) {
    EnsureCurlInitialised();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw WebshopError("HTTP: libcurl cannot be started");
    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    InstallCancelCheck(c);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    if (!request.body.empty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    std::vector<std::string> all = request.headers;
    all.emplace_back("Expect:");  // no 100-continue round trip for the small envelopes
    for (const std::string& h : all) {
        curl_slist* next = curl_slist_append(headers.get(), h.c_str());
        if (!next) throw WebshopError("HTTP: out of memory");
        (void)headers.release();  // next now heads the same list
        headers.reset(next);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_WRITE_ERROR && response.body.size() + CURL_MAX_WRITE_SIZE > kMaxServiceAnswerBytes) {
        throw WebshopError(request.url + ": the answer is longer than " + std::to_string(kMaxServiceAnswerBytes / 1024) +
                           " KB; it is not read");
    }
    if (rc != CURLE_OK) {
        std::string text = errorText[0] ? errorText : curl_easy_strerror(rc);
        throw WebshopError(request.url + ": " + text);
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace lumetra::webshop
