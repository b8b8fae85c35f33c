#pragma once
#include <windows.h>

#include <functional>
#include <thread>

namespace ondex::com {

// The Windows counterpart of the Linux build's queue descriptor: a
// message-only window on the thread that creates the control. A small
// watcher thread waits on the control's event object and posts
// WM_TRACE_EVENT to the window; the window procedure then raises the waiting
// events on the creating thread, in posting order. One message is in flight
// at a time, so a busy trace does not flood the host's message queue.
class EventWindow {
public:
    // `dispatch` raises the waiting events and then calls Acknowledge (at
    // once, or later when it held the events back). It may end the owner's
    // life, so the window touches nothing after it.
    explicit EventWindow(std::function<void()> dispatch);
    ~EventWindow();
    EventWindow(const EventWindow&) = delete;
    EventWindow& operator=(const EventWindow&) = delete;

    // Starts watching the event object (a handle owned by the caller that
    // outlives this object's Stop).
    void Watch(HANDLE queueEvent);
    // Ends the watcher thread; no message is posted afterwards.
    void Stop();
    HWND Handle() const { return window_; }
    // Lets the watcher post again after the window has handled a message.
    void Acknowledge() { SetEvent(ack_); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void WatchLoop(HANDLE queueEvent);

    std::function<void()> dispatch_;
    HWND window_ = nullptr;
    HANDLE quit_ = nullptr;
    HANDLE ack_ = nullptr;
    std::thread watcher_;
};

}  // namespace ondex::com
