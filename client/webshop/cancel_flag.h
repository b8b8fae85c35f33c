#pragma once
#include <atomic>

namespace lumetra::webshop {

// A worker thread's request to stop. The network calls made on a thread
// whose flag is set end within about a second (libcurl asks at least once a
// second while a transfer waits), and retry pauses end early.
void SetThreadCancelFlag(const std::atomic<bool>* flag);
bool ThreadCancelled();

// Installs the check on a libcurl handle (a CURL*).
void InstallCancelCheck(void* curl);

}  // namespace lumetra::webshop
