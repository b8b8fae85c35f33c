// Each vendor driver's GetShape: one record, as its tracer sends it (made by
// the simulator), decoded into the shape record. Reported as shapes per
// second, and as line_percent: the decoding's CPU time against the time the
// record takes on the family's line (9600 baud, 10 bits; the LAN tracer at
// 10 Mbit/s). Decoding runs once per job; it is meant to stay below 1 %.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/tracer.h"
#include "devices/nidek/nidek_trc.h"
#include "devices/x92/ess_x92.h"
#include "devices/weco/weco_record.h"
#include "devices/weco/weco_trc.h"
#include "devices/gt1000/gt1000.h"
#include "devices/fd80/fd80_trc.h"
#include "core/registry.h"
#include "devices/excelon/huvitz_excelon.h"
#include "vendor_sim.h"

namespace {

vendorsim::Config Config(vendorsim::Family family) {
    vendorsim::Config c;
    c.family = family;
    return c;
}

// A driver holding `record` as if its job had just received it.
std::unique_ptr<ondex::TRACER> Loaded(std::unique_ptr<ondex::TRACER> driver, const std::string& record) {
    std::memcpy(driver->buf.get(), record.data(), record.size());
    driver->len = static_cast<int>(record.size());
    driver->dataValid = true;
    return driver;
}

constexpr double kSerial = 1e9 * 10 / 9600;
constexpr double kLan = 1e9 * 8 / 10e6;

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// `lineBytes` is what the tracer sends for the record, `lineNsPerByte` the
// time one byte takes on its line.
void Run(benchmark::State& state, ondex::TRACER& driver, std::size_t lineBytes, double lineNsPerByte) {
    auto shape = std::make_unique<ondex::ShapeRecord>();
    const double start = ThreadCpuNs();
    for (auto _ : state) {
        if (driver.GetShape(*shape) != 0) state.SkipWithError("GetShape failed");
        benchmark::DoNotOptimize(shape->radiusR[0]);
    }
    const double cpuNs = (ThreadCpuNs() - start) / static_cast<double>(state.iterations());
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["line_percent"] = 100 * cpuNs / (static_cast<double>(lineBytes) * lineNsPerByte);
}

void BM_NidekTrc(benchmark::State& state) {
    const std::string record = vendorsim::NidekRecord(Config(vendorsim::Family::Nidek), false);
    auto d = Loaded(ondex::Make<ondex::devices::NidekTrc>(), record);
    Run(state, *d, record.size(), kSerial);
}

void BM_NidekLAN(benchmark::State& state) {
    const std::string record = vendorsim::NidekRecord(Config(vendorsim::Family::NidekLan), true);
    auto d = Loaded(ondex::Make<ondex::devices::NidekLAN>(), record);
    Run(state, *d, record.size(), kLan);
}

void BM_EssX92(benchmark::State& state) {
    // The answer as received: framed, so GetShape removes the escapes too.
    const std::string answer = vendorsim::X92Answer(Config(vendorsim::Family::X92));
    std::string wire = "\x02";
    for (unsigned char c : answer) {
        if (c == 0x06 || c == 0x11 || c == 0x13 || (c >= 0x15 && c <= 0x19) || c == 0x1B || c == 0x1C) {
            wire += '\x1b';
            wire += static_cast<char>(c | 0x80);
        } else {
            wire += static_cast<char>(c);
        }
    }
    wire += "\x00\x00\x19";
    auto d = Loaded(ondex::Make<ondex::devices::EssX92>(), wire);
    Run(state, *d, wire.size(), kSerial);
}

void BM_WecoTrc(benchmark::State& state) {
    auto d = Loaded(ondex::Make<ondex::devices::WecoTrc>(), vendorsim::WecoRecord(Config(vendorsim::Family::Weco)));
    Run(state, *d, ondex::devices::weco::kRecordSize, kSerial);
}

// One eye traced: the other takes its data.
void BM_WecoTrcOneEye(benchmark::State& state) {
    vendorsim::Config c = Config(vendorsim::Family::Weco);
    c.eyes = vendorsim::Eyes::Left;
    auto d = Loaded(ondex::Make<ondex::devices::WecoTrc>(), vendorsim::WecoRecord(c));
    Run(state, *d, ondex::devices::weco::kRecordSize, kSerial);
}

void BM_WecoTrcOffsetFree(benchmark::State& state) {
    std::string record = vendorsim::WecoRecord(Config(vendorsim::Family::Weco));
    record[157] = '2';  // flag byte 0x2_: the samples carry no offset
    record[536] = '2';
    auto d = Loaded(ondex::Make<ondex::devices::WecoTrc>(), record);
    Run(state, *d, record.size(), kSerial);
}

void BM_GT1000(benchmark::State& state) {
    const std::string record = vendorsim::Gt1000Record(Config(vendorsim::Family::Gt1000));
    auto d = Loaded(ondex::Make<ondex::devices::GT1000>(), record);
    Run(state, *d, record.size(), kSerial);
}

void BM_FD80Trc(benchmark::State& state) {
    const std::string record = vendorsim::Fd80Record(Config(vendorsim::Family::Fd80));
    auto d = Loaded(ondex::Make<ondex::devices::FD80Trc>(), record);
    Run(state, *d, record.size(), kSerial);
}

void BM_HuvitzExcelon(benchmark::State& state) {
    auto d = std::make_unique<ondex::devices::Huvitz_Excelon>();
    const std::string message = "\x1c" + vendorsim::ExcelonData(Config(vendorsim::Family::Excelon)) + "\x1d";
    d->parser.ParseMessage(message);
    d->dataValid = true;
    Run(state, *d, message.size(), kSerial);
}

}  // namespace

BENCHMARK(BM_NidekTrc);
BENCHMARK(BM_NidekLAN);
BENCHMARK(BM_EssX92);
BENCHMARK(BM_WecoTrc);
BENCHMARK(BM_WecoTrcOneEye);
BENCHMARK(BM_WecoTrcOffsetFree);
BENCHMARK(BM_GT1000);
BENCHMARK(BM_FD80Trc);
BENCHMARK(BM_HuvitzExcelon);
BENCHMARK_MAIN();
