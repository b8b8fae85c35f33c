#pragma once
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace lumetra::webshop {

// Runs one function on a worker thread and then calls a second one on the
// thread that owns this object (the window's), so the window never waits on
// the network. Only standard threads and atomics pass the result across,
// which keeps the hand-over visible to the thread sanitizer.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJob(QObject* parent = nullptr);
    // Cancels a running job and waits for it: its network calls end within
    // about a second (see cancel_flag.h).
    ~BackgroundJob() override;

    // False (and nothing started) while a job is still running.
    bool Start(std::function<void()> work, std::function<void()> done);
    bool running() const { return thread_.joinable(); }
    // Asks the running job to stop; done is still called when it has.
    void Cancel() { cancel_.store(true); }

private:
    void Poll();

    QTimer poll_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};
    std::function<void()> done_;
};

}  // namespace lumetra::webshop
