#pragma once

namespace ondex {

// A level-triggered wake-up mark that a host can wait on in its own loop:
// an eventfd on Linux, a manual-reset event object on Windows. Set from any
// thread; the owner clears it once nothing waits any more.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void Set();
    void Clear();
    // Waits up to timeoutMs (negative: no limit) until the mark is set.
    bool Wait(int timeoutMs) const;
    // The descriptor to poll (-1 where the platform has none).
    int Fd() const;
    // The handle to wait on (null where the platform has none).
    void* Handle() const;

private:
    void* native_;  // the platform's object, owned
};

}  // namespace ondex
