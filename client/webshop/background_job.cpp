#include "webshop/background_job.h"

#include "webshop/cancel_flag.h"

namespace lumetra::webshop {

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {
    poll_.setInterval(20);
    connect(&poll_, &QTimer::timeout, this, &BackgroundJob::Poll);
}

BackgroundJob::~BackgroundJob() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundJob::Start(std::function<void()> work, std::function<void()> done) {
    if (thread_.joinable()) return false;
    finished_.store(false);
    cancel_.store(false);
    done_ = std::move(done);
    thread_ = std::thread([this, work = std::move(work)] {
        SetThreadCancelFlag(&cancel_);
        work();
        finished_.store(true, std::memory_order_release);
    });
    poll_.start();
    return true;
}

void BackgroundJob::Poll() {
    if (!finished_.load(std::memory_order_acquire)) return;
    poll_.stop();
    thread_.join();
    // done may start the next job.
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
}

}  // namespace lumetra::webshop
