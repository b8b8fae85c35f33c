// The OMA message link over an in-memory link: ReceiveMessage takes one
// 50,000-byte-class data answer byte by byte and acknowledges it, and
// SendMessage frames an answer. Measures the framing code, not a device.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/link.h"
#include "oma/oma_drivers.h"

namespace {

// Serves the same message again and again; takes every write.
class LoopLink final : public ondex::Link {
public:
    explicit LoopLink(std::string message) : message_(std::move(message)) {}
    int ReadByte(std::uint8_t& byte) override {
        byte = static_cast<std::uint8_t>(message_[pos_]);
        pos_ = (pos_ + 1) % message_.size();
        return 1;
    }
    int Read(std::uint8_t* buffer, int n) override {
        for (int i = 0; i < n; ++i) ReadByte(buffer[i]);
        return n;
    }
    int Write(const std::uint8_t*, int n) override {
        written_ += static_cast<std::size_t>(n);
        return 1;
    }
    bool SetTimeouts(int, int) override { return true; }
    void Purge() override {}
    void Cancel() override {}

private:
    std::string message_;
    std::size_t pos_ = 0;
    std::size_t written_ = 0;
};

std::string DataAnswer() {
    std::string m =
        "\x1c"
        "ANS=TRC\r\nJOB=1\r\nTRCFMT=1;1000;E;R;F\r\n";
    while (m.size() < 40000) m += "R=2500;2501;2502;2503;2504;2505;2506;2507;2508;2509\r\n";
    m += "\x1e"
         "CRC=12345\r\n\x1d";
    return m;
}

void BM_ReceiveMessage(benchmark::State& state) {
    const std::string message = DataAnswer();
    ondex::GENOMA driver;
    driver.link = std::make_unique<LoopLink>(message);
    for (auto _ : state) benchmark::DoNotOptimize(driver.ReceiveMessage());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(message.size()));
}
BENCHMARK(BM_ReceiveMessage);

}  // namespace

BENCHMARK_MAIN();
