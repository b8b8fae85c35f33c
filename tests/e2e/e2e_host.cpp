#include "e2e_host.h"

#include <cstdio>
#include <filesystem>

namespace e2e {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Host::Host() : control_(ondex_create()) { ondex_on_event(control_, Collect, this); }

Host::~Host() { ondex_destroy(control_); }

void Host::Collect(void* user, int code, const char* text) {
    static_cast<Host*>(user)->events_.push_back({code, text ? text : ""});
}

double Host::Stop() {
    const auto start = Clock::now();
    ondex_stop(control_);
    const double took = Since(start);
    while (ondex_dispatch(control_, 0) > 0) {
    }
    return took;
}

bool Host::WaitForEnd(double limitSeconds) {
    const auto start = Clock::now();
    while (ondex_running(control_)) {
        if (Since(start) > limitSeconds) return false;
        ondex_dispatch(control_, 50);
    }
    while (ondex_dispatch(control_, 20) > 0) {
    }
    return true;
}

bool Host::WaitForEvent(int code, double limitSeconds) {
    const auto start = Clock::now();
    while (!Has(code)) {
        if (Since(start) > limitSeconds) return false;
        ondex_dispatch(control_, 50);
    }
    return true;
}

bool Host::WaitForEvent(int code, const std::string& text, double limitSeconds) {
    const auto start = Clock::now();
    while (Count(code, text) == 0) {
        if (Since(start) > limitSeconds) return false;
        ondex_dispatch(control_, 50);
    }
    return true;
}

std::string Host::GetData(int type) {
    char* text = ondex_get_data(control_, type);
    std::string out = text ? text : "";
    ondex_free(text);
    return out;
}

bool Host::Has(int code) const {
    for (const Event& e : events_) {
        if (e.code == code) return true;
    }
    return false;
}

bool Host::HasText(const std::string& text) const {
    for (const Event& e : events_) {
        if (e.text == text) return true;
    }
    return false;
}

int Host::Count(int code, const std::string& text) const {
    int n = 0;
    for (const Event& e : events_) n += e.code == code && e.text == text;
    return n;
}

std::string Host::Dump() const {
    std::string out;
    for (const Event& e : events_) out += std::to_string(e.code) + " " + e.text + "\n";
    return out;
}

std::string ExpectedCompact(const tracersim::SentShape& shape) {
    const auto hundredths = [](const std::string& value) {
        return static_cast<int>(std::stof(value.substr(0, value.find(';'))) * 100);
    };
    char head[64];
    std::snprintf(head, sizeof head, "%04d%04d%04d", hundredths(shape.hbox), hundredths(shape.vbox), hundredths(shape.dbl));
    int coarse[128] = {};
    const bool right = !shape.right.empty();
    const std::vector<int>& radii = right ? shape.right : shape.left;
    const int n = static_cast<int>(radii.size());
    for (int i = 0; i < n; ++i) {
        const int b = 128 * i / n;
        const int k = right ? b : ((192 - b) % 128 + 128) % 128;
        if (coarse[k] == 0) coarse[k] = radii[static_cast<std::size_t>(i)];
    }
    std::string out = head;
    char field[16];
    for (int r : coarse) {
        std::snprintf(field, sizeof field, "%4d", r);
        out += field;
    }
    return out;
}

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace e2e
