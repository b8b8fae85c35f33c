// Each vendor driver's GetShape: one record, as its tracer sends it (made by
// the simulator), decoded into the shape record. Reported as shapes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/tracer.h"
#include "devices/nidek/nidek_trc.h"
#include "devices/x92/ess_x92.h"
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

void Run(benchmark::State& state, ondex::TRACER& driver) {
    auto shape = std::make_unique<ondex::ShapeRecord>();
    for (auto _ : state) {
        if (driver.GetShape(*shape) != 0) state.SkipWithError("GetShape failed");
        benchmark::DoNotOptimize(shape->radiusR[0]);
    }
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NidekTrc(benchmark::State& state) {
    auto d = Loaded(ondex::Make<ondex::devices::NidekTrc>(), vendorsim::NidekRecord(Config(vendorsim::Family::Nidek), false));
    Run(state, *d);
}

void BM_NidekLAN(benchmark::State& state) {
    auto d = Loaded(ondex::Make<ondex::devices::NidekLAN>(), vendorsim::NidekRecord(Config(vendorsim::Family::NidekLan), true));
    Run(state, *d);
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
    Run(state, *d);
}

void BM_WecoTrc(benchmark::State& state) {
    auto d = Loaded(ondex::Make<ondex::devices::WecoTrc>(), vendorsim::WecoRecord(Config(vendorsim::Family::Weco)));
    Run(state, *d);
}

// One eye traced: the other takes its data.
void BM_WecoTrcOneEye(benchmark::State& state) {
    vendorsim::Config c = Config(vendorsim::Family::Weco);
    c.eyes = vendorsim::Eyes::Left;
    auto d = Loaded(ondex::Make<ondex::devices::WecoTrc>(), vendorsim::WecoRecord(c));
    Run(state, *d);
}

void BM_WecoTrcOffsetFree(benchmark::State& state) {
    std::string record = vendorsim::WecoRecord(Config(vendorsim::Family::Weco));
    record[157] = '2';  // flag byte 0x2_: the samples carry no offset
    record[536] = '2';
    auto d = Loaded(ondex::Make<ondex::devices::WecoTrc>(), record);
    Run(state, *d);
}

void BM_GT1000(benchmark::State& state) {
    auto d = Loaded(ondex::Make<ondex::devices::GT1000>(), vendorsim::Gt1000Record(Config(vendorsim::Family::Gt1000)));
    Run(state, *d);
}

void BM_FD80Trc(benchmark::State& state) {
    auto d = Loaded(ondex::Make<ondex::devices::FD80Trc>(), vendorsim::Fd80Record(Config(vendorsim::Family::Fd80)));
    Run(state, *d);
}

void BM_HuvitzExcelon(benchmark::State& state) {
    auto d = std::make_unique<ondex::devices::Huvitz_Excelon>();
    const std::string message = "\x1c" + vendorsim::ExcelonData(Config(vendorsim::Family::Excelon)) + "\x1d";
    d->parser.ParseMessage(message);
    d->dataValid = true;
    Run(state, *d);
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
