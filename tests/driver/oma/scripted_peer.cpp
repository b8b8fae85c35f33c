#include "scripted_peer.h"

#include <algorithm>
#include <cstdio>

#include "oma/oma_parser.h"

namespace ondex::test {

namespace {

constexpr int kDryReadLimit = 10000;

class PeerLink final : public Link {
public:
    explicit PeerLink(std::shared_ptr<ScriptedPeer> peer) : peer_(std::move(peer)) {}
    int ReadByte(std::uint8_t& byte) override { return peer_->ReadByte(byte); }
    int Read(std::uint8_t* buffer, int n) override {
        int got = 0;
        while (got < n && peer_->ReadByte(buffer[got]) == 1) ++got;
        return got;
    }
    int Write(const std::uint8_t* buffer, int n) override {
        peer_->written.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        return 1;
    }
    bool SetTimeouts(int intervalMs, int tenths) override {
        peer_->timeoutInterval = intervalMs;
        peer_->timeoutTenths = tenths;
        peer_->tenthsSet.push_back(tenths);
        return true;
    }
    void Purge() override {}
    void Cancel() override { ++peer_->cancels; }

private:
    std::shared_ptr<ScriptedPeer> peer_;
};

class NoSleepClock final : public Clock {
public:
    explicit NoSleepClock(std::shared_ptr<std::atomic<long long>> slept) : slept_(std::move(slept)) {}
    LocalTime Now() const override { return {2024, 1, 31, 14, 5, 2}; }
    void SleepMs(int ms) const override { *slept_ += ms; }

private:
    std::shared_ptr<std::atomic<long long>> slept_;
};

}  // namespace

ScriptedPeer& ScriptedPeer::Send(const std::string& bytes) {
    script_.push_back({bytes, false});
    return *this;
}

ScriptedPeer& ScriptedPeer::Silence() {
    script_.push_back({{}, true});
    return *this;
}

int ScriptedPeer::ReadByte(std::uint8_t& byte) {
    while (!script_.empty()) {
        Chunk& c = script_.front();
        if (c.silence) {
            script_.pop_front();
            return -1;
        }
        if (offset_ < c.bytes.size()) {
            byte = static_cast<std::uint8_t>(c.bytes[offset_++]);
            if (offset_ == c.bytes.size()) {
                script_.pop_front();
                offset_ = 0;
            }
            return 1;
        }
        script_.pop_front();
        offset_ = 0;
    }
    if (!dryReported_) {
        dryReported_ = true;
        if (onDry) onDry();
    }
    if (++dryReads > kDryReadLimit) throw KelvosioError{-4242, params.port, 7};
    return -1;
}

PeerScope::PeerScope(std::shared_ptr<ScriptedPeer> peer) : slept_(std::make_shared<std::atomic<long long>>(0)) {
    previousFactory_ = SetLinkFactory([peer](const LinkParams& p) -> std::unique_ptr<Link> {
        if (peer->openError) throw *peer->openError;
        ++peer->opens;
        peer->params = p;
        return std::make_unique<PeerLink>(peer);
    });
    previousClock_ = SetClock(std::make_shared<NoSleepClock>(slept_));
}

PeerScope::~PeerScope() {
    SetLinkFactory(std::move(previousFactory_));
    SetClock(previousClock_);
}

long long PeerScope::SleptMs() const { return *slept_; }

bool EventLog::Has(int code, const std::string& text) const {
    return std::find(events.begin(), events.end(), Event{code, text}) != events.end();
}

std::vector<int> EventLog::Codes() const {
    std::vector<int> codes;
    for (const Event& e : events) codes.push_back(e.code);
    return codes;
}

std::string TracerMessage(const std::string& records) { return "\x1c" + records + "\x1d"; }

std::string DriverFrame(const std::string& records, bool withCrc) {
    std::string text = records + "\x1e";
    std::string frame = "\x1c" + text;
    if (withCrc) {
        char crc[24];
        std::snprintf(crc, sizeof crc, "CRC=%u\r\n",
                      OMAParser::Crc16(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0));
        frame += crc;
    }
    return frame + "\x1d";
}

}  // namespace ondex::test
