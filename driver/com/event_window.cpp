#include "event_window.h"

#include <stdexcept>

#include "com_ids.h"
#include "module.h"

namespace ondex::com {
namespace {
constexpr wchar_t kClassName[] = L"BreloOndexEventWindow";

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(ModuleInstance(), kClassName, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ModuleInstance();
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
}
}  // namespace

EventWindow::EventWindow(std::function<void()> dispatch) : dispatch_(std::move(dispatch)) {
    RegisterWindowClass(&EventWindow::WindowProc);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance(), this);
    quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ack_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!window_ || !quit_ || !ack_) {
        if (window_) DestroyWindow(window_);
        if (quit_) CloseHandle(quit_);
        if (ack_) CloseHandle(ack_);
        throw std::runtime_error("the event window could not be created");
    }
}

EventWindow::~EventWindow() {
    Stop();
    DestroyWindow(window_);
    CloseHandle(quit_);
    CloseHandle(ack_);
}

void EventWindow::Watch(HANDLE queueEvent) {
    watcher_ = std::thread([this, queueEvent] { WatchLoop(queueEvent); });
}

void EventWindow::Stop() {
    SetEvent(quit_);
    if (watcher_.joinable()) watcher_.join();
}

void EventWindow::WatchLoop(HANDLE queueEvent) {
    for (;;) {
        HANDLE waitFor[2] = {quit_, queueEvent};
        if (WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
        if (!PostMessageW(window_, WM_TRACE_EVENT, 0, 0)) return;
        HANDLE handled[2] = {quit_, ack_};
        if (WaitForMultipleObjects(2, handled, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    }
}

LRESULT CALLBACK EventWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_TRACE_EVENT) {
        if (auto* self = reinterpret_cast<EventWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->dispatch_();
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ondex::com
