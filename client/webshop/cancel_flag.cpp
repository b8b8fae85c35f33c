#include "webshop/cancel_flag.h"

#include <curl/curl.h>

namespace lumetra::webshop {
namespace {

thread_local const std::atomic<bool>* tCancel = nullptr;

int CancelCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return ThreadCancelled() ? 1 : 0; }

}  // namespace

void SetThreadCancelFlag(const std::atomic<bool>* flag) { tCancel = flag; }

bool ThreadCancelled() { return tCancel && tCancel->load(std::memory_order_relaxed); }

void InstallCancelCheck(void* curl) {
    CURL* c = static_cast<CURL*>(curl);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CancelCheck);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace lumetra::webshop
