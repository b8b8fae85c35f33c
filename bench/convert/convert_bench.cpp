// What a lab pays for batch conversion and for importing a large OMA file.
#include "convert/batch_convert.h"
#include "convert/output_file.h"
#include "sources/source_file.h"
#include "support/test_paths.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace lumetra;

// An archive of OMA files in folders of 1000, copies of the public files
// with an outline.
fs::path Samples() { return fs::path(test_paths::kData) / "oma-public" / "lens_protocol"; }

fs::path Archive(int shapes) {
    const fs::path dir = fs::temp_directory_path() / ("lumetra-convert-bench-" + std::to_string(shapes));
    if (fs::exists(dir / "done")) return dir;
    fs::remove_all(dir);
    const char* names[] = {"R1000_1.oma", "R1000_2.oma", "R1000_3.oma", "R360_1.oma", "R360_2.oma", "R360_3.oma"};
    for (int i = 0; i < shapes; ++i) {
        const fs::path folder = dir / "in" / std::to_string(i / 1000);
        fs::create_directories(folder);
        fs::copy_file(Samples() / names[i % 6], folder / ("shape" + std::to_string(i) + ".oma"));
    }
    std::ofstream(dir / "done") << "";
    return dir;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Args: number of shapes, worker threads. Every run writes a fresh output folder.
void Convert(benchmark::State& state, ConvertTarget (*target)()) {
    const int shapes = static_cast<int>(state.range(0));
    const fs::path dir = Archive(shapes);
    std::vector<ConvertInput> inputs;
    std::vector<ConvertProblem> problems;
    CollectInputs({(dir / "in").string()}, inputs, problems);
    std::size_t converted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir / "out");
        state.ResumeTiming();
        ConvertSettings settings;
        settings.target = target();
        settings.outDir = (dir / "out").string();
        settings.jobs = static_cast<int>(state.range(1));
        BatchConversion batch(inputs, settings);
        batch.Start();
        const ConvertSummary summary = batch.Finish();
        converted = summary.converted;
        if (!summary.failed.empty()) state.SkipWithError(summary.failed[0].reason.English().c_str());
    }
    state.counters["shapes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * converted), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024;
    fs::remove_all(dir / "out");
}

void BM_ConvertToOma(benchmark::State& state) { Convert(state, WebOmaTarget); }
void BM_ConvertToSvg(benchmark::State& state) { Convert(state, SvgTarget); }
void BM_ConvertToDxf(benchmark::State& state) { Convert(state, DxfTarget); }
BENCHMARK(BM_ConvertToOma)->Args({10000, 2})->Args({10000, 1})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ConvertToSvg)->Args({10000, 2})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ConvertToDxf)->Args({10000, 2})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// What any conversion of the archive costs at least on this file system: each
// input read and written back as its output the way the batch writes one,
// with nothing converted. The gap to the conversions above is the conversion.
void BM_CopyArchiveWithoutConverting(benchmark::State& state) {
    const int shapes = static_cast<int>(state.range(0));
    const fs::path dir = Archive(shapes);
    std::vector<ConvertInput> inputs;
    std::vector<ConvertProblem> problems;
    CollectInputs({(dir / "in").string()}, inputs, problems);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir / "out");
        for (int folder = 0; folder * 1000 < shapes; ++folder) fs::create_directories(dir / "out" / std::to_string(folder));
        state.ResumeTiming();
        std::vector<std::thread> workers;
        std::atomic<bool> failed{false};
        for (int job = 0; job < state.range(1); ++job) {
            workers.emplace_back([&, job] {
                std::string bytes, error;
                Reason why;
                for (std::size_t i = static_cast<std::size_t>(job); i < inputs.size();
                     i += static_cast<std::size_t>(state.range(1))) {
                    const ConvertInput& input = inputs[i];
                    const fs::path out = dir / "out" / input.relativeDir / (OutputStem(input, "") + ".oma");
                    if (!ReadWholeFile(input.path, kMaxOmaFileBytes, bytes, why) ||
                        WriteOutputBytes(out.string(), false, bytes, error) != OutputResult::Written) {
                        failed = true;
                    }
                }
            });
        }
        for (std::thread& worker : workers) worker.join();
        if (failed) state.SkipWithError("a copy failed");
    }
    state.counters["shapes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * inputs.size()), benchmark::Counter::kIsRate);
    fs::remove_all(dir / "out");
}
BENCHMARK(BM_CopyArchiveWithoutConverting)->Args({10000, 2})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Peak resident memory of `lumetra import --box FILE` in kB; 0 when it failed.
long ImportPeakKb(const std::string& file) {
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(3);
        execl(test_paths::kLumetraProgram, "lumetra", "import", "--box", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : 0;
}

// `lumetra import` of a 16 MB OMA file (the bound of the import): the peak
// resident memory of the program against the file's size, and what the file
// adds to the program's own (its peak with a 10 kB file).
void BM_ImportLargeOmaPeakMemory(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / "lumetra-import-bench.oma";
    {
        std::ifstream in(Samples() / "R1000_1.oma", std::ios::binary);
        const std::string shape((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The shape, then comment records up to the bound.
        std::ofstream out(file, std::ios::binary);
        out << shape;
        const std::string filler = "_NOTE=" + std::string(120, 'x') + "\r\n";
        for (std::size_t size = shape.size(); size + filler.size() <= 16u * 1024 * 1024; size += filler.size()) {
            out << filler;
        }
    }
    const double fileMb = static_cast<double>(fs::file_size(file)) / (1024 * 1024);
    const long baseKb = ImportPeakKb((Samples() / "R1000_1.oma").string());
    long peakKb = 0;
    for (auto _ : state) {
        const long kb = ImportPeakKb(file.string());
        if (kb == 0 || baseKb == 0) state.SkipWithError("lumetra import failed");
        peakKb = std::max(peakKb, kb);
    }
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
    state.counters["peak_per_file"] = static_cast<double>(peakKb) / 1024 / fileMb;
    state.counters["base_MB"] = static_cast<double>(baseKb) / 1024;
    state.counters["added_per_file"] = static_cast<double>(peakKb - baseKb) / 1024 / fileMb;
    fs::remove(file);
}
BENCHMARK(BM_ImportLargeOmaPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
