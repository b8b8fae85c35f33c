#include <windows.h>

#include <stdexcept>

#include "core/wakeup.h"

namespace ondex {

Wakeup::Wakeup() : native_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!native_) throw std::runtime_error("CreateEvent failed");
}

Wakeup::~Wakeup() { CloseHandle(native_); }

void Wakeup::Set() { SetEvent(native_); }
void Wakeup::Clear() { ResetEvent(native_); }

bool Wakeup::Wait(int timeoutMs) const {
    return WaitForSingleObject(native_, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

int Wakeup::Fd() const { return -1; }
void* Wakeup::Handle() const { return native_; }

}  // namespace ondex
