// Builders on a two-sided 1000-point shape with Z data, the closed spline,
// and the whole GetData(100) path of the control (builder plus scrambling).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "core/control.h"
#include "core/registry.h"
#include "output/periodic_spline.h"
#include "output/v1024.h"
#include "output/vnidek.h"
#include "output/voma.h"
#include "output/vphimo1.h"
#include "output/vweco.h"

// Counting replacements of the global allocation functions, to show which
// steps allocate. GCC cannot see that these pairs match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ondex {
namespace {

// A two-sided shape of n radii with n Z values per side.
void FillShape(ShapeRecord& s, int n = 1000) {
    s.radiusCount = n;
    s.zCount = n;
    s.sides = 3;
    s.tracerType = 43;
    for (int i = 0; i < n; ++i) {
        s.radiusR[i] = 2500 + (i * 7) % 400;
        s.radiusL[i] = 2500 + (i * 11) % 400;
        s.zR[i] = 300 + i % 250;
        s.zL[i] = 280 + i % 260;
    }
    for (int k = 0; k < 128; ++k) s.radius128[k] = s.radiusR[k * n / 128];
    s.hboxR = s.hboxL = 52.3f;
    s.vboxR = s.vboxL = 40.1f;
    s.dbl = 18.0f;
    s.circR = s.circL = 157.1f;
    s.fcrvR = s.fcrvL = 4.25f;
}

class NullSink : public EventSink {
public:
    void PostTraceEvent(int, const std::string&) override {}
    void FireTraceEvent(int, const std::string&) override {}
};

void BM_Builder(benchmark::State& state, int outputType, int points) {
    auto shape = std::make_unique<ShapeRecord>();
    FillShape(*shape, points);
    NullSink sink;
    const BuilderEntry* entry = FindBuilder(outputType);
    if (!entry || !entry->make) {
        state.SkipWithError("no builder for this output type");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto b = entry->make(sink, outputType);
        b->LoadShape(*shape);
        if (b->Build() != 0) state.SkipWithError("build failed");
        bytes = static_cast<std::size_t>(b->len);
        benchmark::DoNotOptimize(b->buf.get());
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_Builder, VOma_1000_points, 100, 1000);
BENCHMARK_CAPTURE(BM_Builder, VOma_800_points, 101, 1000);
BENCHMARK_CAPTURE(BM_Builder, VOma_as_stored, 106, 1000);
BENCHMARK_CAPTURE(BM_Builder, VOma_1000_points_from_400, 100, 400);
BENCHMARK_CAPTURE(BM_Builder, V1024, 1024, 1000);
BENCHMARK_CAPTURE(BM_Builder, VNidekTrc, 10, 1000);
BENCHMARK_CAPTURE(BM_Builder, VNidekLANTrc, 12, 1000);
BENCHMARK_CAPTURE(BM_Builder, VPhiMO1, 35, 1000);
BENCHMARK_CAPTURE(BM_Builder, VWeco, 50, 1000);

void BM_Spline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto shape = std::make_unique<ShapeRecord>();
    FillShape(*shape, n);
    auto spline = std::make_unique<PeriodicSpline>();
    std::int32_t out[1000];
    long allocations = 0;
    for (auto _ : state) {
        long before = g_allocations.load(std::memory_order_relaxed);
        spline->Fit(shape->radiusR, n);
        spline->Resample(1000, out);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Spline)->Arg(400)->Arg(1000)->Arg(2048);

int g_benchPoints = 1000;

class BenchDriver : public TRACER {
public:
    int GetShape(ShapeRecord& s) override {
        FillShape(s, g_benchPoints);
        return 0;
    }
    int Trace() override {
        dataValid = true;
        return 0;
    }
};

// Radii per side from the argument: 1000 (every sample on a stored radius)
// or 400 (the spline fills in between).
void BM_GetData100(benchmark::State& state) {
    g_benchPoints = static_cast<int>(state.range(0));
    auto dir = std::filesystem::temp_directory_path() / "ondex-output-bench";
    std::filesystem::create_directories(dir / "drive_c");
    std::filesystem::current_path(dir);
    setenv("BRELOONDEX_DRIVE_C", (dir / "drive_c").c_str(), 1);
    DriverOverride previous = SetDriverOverride([](int) -> std::unique_ptr<TRACER> { return std::make_unique<BenchDriver>(); });
    {
        COndexPlusCtrl ctrl;
        ctrl.Port = 0;
        ctrl.Start();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ctrl.Running() && std::chrono::steady_clock::now() < until) ctrl.Dispatch(20);
        std::size_t chars = 0;
        for (auto _ : state) {
            std::string text = ctrl.GetData(100);
            chars = text.size();
            benchmark::DoNotOptimize(text.data());
        }
        state.counters["shapes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["hex_chars"] = static_cast<double>(chars);
    }
    SetDriverOverride(previous);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GetData100)->Arg(1000)->Arg(400)->UseRealTime();

}  // namespace
}  // namespace ondex

BENCHMARK_MAIN();
