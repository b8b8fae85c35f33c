// Each vendor dialogue's own cost: a whole Trace against an in-memory link
// that plays back what the tracer sends (made by the simulator), without
// pauses. cpu_ns_per_byte is the trace thread's CPU time per received byte;
// line_percent compares it with the time a byte takes on the family's line
// (9600 baud, 10 bits; the LAN tracer at 10 Mbit/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/link.h"
#include "core/tracer.h"
#include "devices/nidek/nidek_trc.h"
#include "devices/x92/ess_x92.h"
#include "devices/weco/weco_trc.h"
#include "devices/gt1000/gt1000.h"
#include "devices/fd80/fd80_trc.h"
#include "devices/excelon/huvitz_excelon.h"
#include "core/registry.h"
#include "vendor_sim.h"

namespace {

class Playback final : public ondex::Link {
public:
    explicit Playback(const std::string& bytes) : bytes_(bytes) {}
    int ReadByte(std::uint8_t& b) override { return Read(&b, 1) == 1 ? 1 : -1; }
    int Read(std::uint8_t* out, int n) override {
        const int k = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), bytes_.size() - pos_));
        std::memcpy(out, bytes_.data() + pos_, static_cast<std::size_t>(k));
        pos_ += static_cast<std::size_t>(k);
        return k;
    }
    int Write(const std::uint8_t*, int) override { return 1; }
    bool SetTimeouts(int, int) override { return true; }
    void Purge() override {}
    void Cancel() override {}

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

class NoPause final : public ondex::Clock {
public:
    ondex::LocalTime Now() const override { return {2026, 1, 1, 0, 0, 0}; }
    void SleepMs(int) const override {}
};

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

vendorsim::Config Config(vendorsim::Family f) {
    vendorsim::Config c;
    c.family = f;
    return c;
}

std::string Lan(const std::string& record) {
    const auto message = [](int type, const std::string& body) {
        const int n = static_cast<int>(body.size());
        return std::string("\x10", 1) + static_cast<char>(type) + std::string(5, '\0') + static_cast<char>(n & 0xFF) +
               static_cast<char>(n >> 8) + body + std::string(3, '\0');
    };
    return std::string("\x16\x01\x00\x21\x43\x65\x07\x00\x00\x00\x00\x19", 12) + message(8, "INFO") + message(4, record) +
           std::string(12, '\x16');
}

void Run(benchmark::State& state, ondex::TRACER* (*make)(), const std::string& wire, double lineNsPerByte) {
    const auto dir = std::filesystem::temp_directory_path() / "devices-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    auto previousClock = ondex::SetClock(std::make_shared<NoPause>());
    auto previousFactory = ondex::SetLinkFactory([&](const ondex::LinkParams&) { return std::make_unique<Playback>(wire); });
    double cpuNs = 0;
    for (auto _ : state) {
        std::unique_ptr<ondex::TRACER> driver(make());
        driver->SetParams(3, 9600, 8, 0, 0, 0, 0x7F000001, 1);
        const double start = ThreadCpuNs();
        const int rc = driver->Trace();
        cpuNs += ThreadCpuNs() - start;
        if (rc != 0) {
            state.SkipWithError("the dialogue failed");
            break;
        }
    }
    ondex::SetLinkFactory(previousFactory);
    ondex::SetClock(previousClock);
    const double perByte = cpuNs / static_cast<double>(state.iterations()) / static_cast<double>(wire.size());
    state.counters["cpu_ns_per_byte"] = perByte;
    state.counters["line_percent"] = 100 * perByte / lineNsPerByte;
}

constexpr double kSerial = 1e9 * 10 / 9600;
constexpr double kLan = 1e9 * 8 / 10e6;

template <std::unique_ptr<ondex::TRACER> (*Make)()>
ondex::TRACER* Made() {
    return Make().release();
}

void BM_NidekTrcDialogue(benchmark::State& state) {
    const std::string record = vendorsim::NidekRecord(Config(vendorsim::Family::Nidek), false);
    std::string wire = "\x06\x06\x05" + std::string("\x02\x00\x09\x80\x03", 5);
    for (int i = 0; i < 9; ++i) wire += record.substr(static_cast<std::size_t>(128 * i), 128) + "\x17";
    wire += "\x04";
    Run(state, Made<ondex::Make<ondex::devices::NidekTrc>>, wire, kSerial);
}

void BM_NidekLANDialogue(benchmark::State& state) {
    const std::string wire = Lan(vendorsim::NidekRecord(Config(vendorsim::Family::NidekLan), true));
    Run(state, Made<ondex::Make<ondex::devices::NidekLAN>>, wire, kLan);
}

void BM_EssX92Dialogue(benchmark::State& state) {
    std::string wire = "\x02";
    for (unsigned char c : vendorsim::X92Answer(Config(vendorsim::Family::X92))) {
        if (c == 0x06 || c == 0x11 || c == 0x13 || (c >= 0x15 && c <= 0x19) || c == 0x1B || c == 0x1C) {
            wire += '\x1b';
            wire += static_cast<char>(c | 0x80);
        } else {
            wire += static_cast<char>(c);
        }
    }
    wire += std::string("\x00\x00\x19", 3);
    Run(state, Made<ondex::Make<ondex::devices::EssX92>>, wire, kSerial);
}

void BM_WecoTrcDialogue(benchmark::State& state) {
    Run(state, Made<ondex::Make<ondex::devices::WecoTrc>>, vendorsim::WecoRecord(Config(vendorsim::Family::Weco)), kSerial);
}

void BM_GT1000Dialogue(benchmark::State& state) {
    const std::string all = vendorsim::Gt1000Record(Config(vendorsim::Family::Gt1000));
    // ACK, the info, "B" "T", then the rest as recorded.
    const std::string wire = "\x06" + all.substr(0, 512) + "BT" + all.substr(512);
    Run(state, Made<ondex::Make<ondex::devices::GT1000>>, wire, kSerial);
}

void BM_FD80TrcDialogue(benchmark::State& state) {
    const std::string wire = std::string(17, 'i') + vendorsim::Fd80Record(Config(vendorsim::Family::Fd80));
    Run(state, Made<ondex::Make<ondex::devices::FD80Trc>>, wire, kSerial);
}

void BM_HuvitzExcelonDialogue(benchmark::State& state) {
    const std::string wire =
        "\x1c"
        "REQ=TRC\rJOB=\r\x1d\x1c" +
        vendorsim::ExcelonData(Config(vendorsim::Family::Excelon)) + "\x1d";
    Run(state, Made<ondex::Make<ondex::devices::Huvitz_Excelon>>, wire, kSerial);
}

}  // namespace

BENCHMARK(BM_NidekTrcDialogue);
BENCHMARK(BM_NidekLANDialogue);
BENCHMARK(BM_EssX92Dialogue);
BENCHMARK(BM_WecoTrcDialogue);
BENCHMARK(BM_GT1000Dialogue);
BENCHMARK(BM_FD80TrcDialogue);
BENCHMARK(BM_HuvitzExcelonDialogue);
BENCHMARK_MAIN();
