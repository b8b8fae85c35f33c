// Parsing OMA messages and filling the shape record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "oma/oma_parser.h"
#include "oma/tracer_oma.h"
#include "support/test_paths.h"

namespace {

using ondex::OMAParser;

constexpr int kPoints = 1000;

std::vector<int> Outline(int phase) {
    std::vector<int> r(kPoints);
    for (int i = 0; i < kPoints; ++i)
        r[i] = static_cast<int>(2500 + 300 * std::cos(2 * 3.14159265 * (i + phase) / kPoints) +
                                120 * std::sin(4 * 3.14159265 * i / kPoints));
    return r;
}

// A data answer as tracers send it: header records, then both sides in
// ASCII with ten radii per R record, then a few records after the outline.
std::string AsciiMessage() {
    std::string m =
        "\x1c"
        "ANS=TRC\r\nJOB=12345\r\nSTATUS=0\r\nDBL=18.00\r\nHBOX=52.10;52.10\r\nVBOX=40.20;40.20\r\n"
        "CIRC=150.75;150.75\r\nFCRV=5.00;5.00\r\n";
    for (const char* side : {"R", "L"}) {
        m += std::string("TRCFMT=1;1000;E;") + side + ";F\r\n";
        std::vector<int> r = Outline(side[0] == 'L' ? 500 : 0);
        for (int i = 0; i < kPoints; i += 10) {
            m += "R=";
            for (int k = 0; k < 10; ++k) m += (k ? ";" : "") + std::to_string(r[i + k]);
            m += "\r\n";
        }
    }
    return m +
           "\x1e"
           "CRC=12345\r\n\x1d";
}

// Packed encoding: the first radius in 16 bits, then 8-bit differences;
// CR, LF and ESC are escaped as the link does.
std::string Packed(const std::vector<int>& r) {
    std::vector<std::uint8_t> raw = {static_cast<std::uint8_t>(r[0] & 0xFF), static_cast<std::uint8_t>(r[0] >> 8), 0x00, 0x80};
    for (std::size_t i = 1; i < r.size(); ++i) raw.push_back(static_cast<std::uint8_t>(r[i] - r[i - 1]));
    std::string line;
    for (std::uint8_t b : raw) {
        if (b == '\r' || b == '\n' || b == 0x1B) {
            line.push_back('\x1b');
            line.push_back(static_cast<char>(b | 0x80));
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    return line;
}

std::string PackedMessage() {
    std::string m =
        "\x1c"
        "ANS=TRC\r\nJOB=12345\r\nDBL=18.00\r\n";
    for (const char* side : {"R", "L"}) {
        m += std::string("TRCFMT=4;1000;E;") + side + ";F\r\n";
        m += "R=" + Packed(Outline(side[0] == 'L' ? 500 : 0)) + "\r\n";
    }
    return m + "\x1e\x1d";
}

void ParseBench(benchmark::State& state, const std::string& message) {
    auto parser = std::make_unique<OMAParser>();
    if (parser->ParseMessage(message) != 3 || parser->radiiCount != kPoints) {
        state.SkipWithError("message does not parse to 1000 radii");
        return;
    }
    int parsed = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser->ParseMessage(message));
        // A parser serves one job, which takes a bounded number of format
        // records: a new job now and then.
        if (++parsed == 100) {
            state.PauseTiming();
            parser = std::make_unique<OMAParser>();
            parsed = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(message.size()));
}

void BM_ParseAscii(benchmark::State& state) { ParseBench(state, AsciiMessage()); }
void BM_ParsePacked(benchmark::State& state) { ParseBench(state, PackedMessage()); }

class Finished final : public ondex::TracerOMA {
public:
    int Trace() override { return 0; }
};

void BM_GetShape(benchmark::State& state) {
    Finished driver;
    driver.parser.ParseMessage(AsciiMessage());
    driver.dataValid = true;
    auto shape = std::make_unique<ondex::ShapeRecord>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(driver.GetShape(*shape));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The public OMA files as every real use parses them: a new parser per file
// (its construction and reset included), the file's text framed as the
// buffer import frames it (FS in front when missing, RS GS behind).
std::filesystem::path OmaSamples() { return std::filesystem::path(test_paths::kData) / "oma-public"; }

void BM_ParseRealFilesNewParserEach(benchmark::State& state) {
    std::vector<std::string> files;
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(OmaSamples())) {
        if (entry.path().extension() != ".oma") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string framed = text.str();
        if (framed.empty() || framed[0] != '\x1c') framed.insert(0, 1, '\x1c');
        files.push_back(framed + "\x1e\x1d");
        bytes += files.back().size();
    }
    std::size_t withOutline = 0;
    for (const std::string& text : files) {
        OMAParser parser;
        parser.ParseMessage(text);
        withOutline += parser.radiiCount > 0;
    }
    if (files.empty()) {
        state.SkipWithError(("no OMA files under " + OmaSamples().string()).c_str());
        return;
    }
    for (auto _ : state) {
        for (const std::string& text : files) {
            auto parser = std::make_unique<OMAParser>();
            benchmark::DoNotOptimize(parser->ParseMessage(text));
            benchmark::DoNotOptimize(parser->radiiCount);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["with_outline"] = static_cast<double>(withOutline);
}

BENCHMARK(BM_ParseRealFilesNewParserEach);
BENCHMARK(BM_ParseAscii);
BENCHMARK(BM_ParsePacked);
BENCHMARK(BM_GetShape);

}  // namespace

BENCHMARK_MAIN();
