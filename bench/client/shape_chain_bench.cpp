// Throughput of the client's shape chains on a two-sided 1000-point shape.
#include "shape/hex_text.h"
#include "shape/oma_shape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace lumetra;

int RadiusAt(double degrees, double scale) {
    const double a = degrees * std::numbers::pi / 180;
    return static_cast<int>(std::lround((25 + 3 * std::cos(2 * a) + std::sin(3 * a)) * scale * 100));
}

// format 1 records of count values a side, recordSize values a line
std::string OmaText(int count, int recordSize, const char* header) {
    std::string text = header;
    for (const char side : {'R', 'L'}) {
        text += "TRCFMT=1;" + std::to_string(count) + ";E;" + side + ";F\r\n";
        for (int i = 0; i < count; ++i) {
            text += i % recordSize == 0 ? "R=" : ";";
            text += std::to_string(RadiusAt(360.0 / count * i, side == 'R' ? 1.0 : 0.98));
            if (i % recordSize == recordSize - 1 || i + 1 == count) text += "\r\n";
        }
    }
    return text;
}

const std::string kFileText = OmaText(1000, 10, "JOB=4711\r\nDBL=18.00\r\n") + "HBOX=56.00;55.00\r\n";
// What the driver control hands over: its OMA text in scrambled hex.
const std::string kDriverHex = ScrambleHex(OmaText(1000, 8, "REQ=FIL\r\nDO=B\r\nDEV=TRC\r\nJOB=?\r\nOMAV=3.07\r\n") +
                                           "ZTILT=4.00;4.00\r\nFCRV=2.00;2.00\r\n");

// An OMA file's text to the web OMA text, as the main window imports it.
void BM_ImportChain(benchmark::State& state) {
    std::vector<PolarPoint> right(1201), left(1201);
    for (auto _ : state) {
        const ImportedOma imported = ImportOmaFile(kFileText);
        const std::string shapeHex = ScrambleHex(imported.binary);
        const std::string log = HexEncode(BinaryToAsciiOma(UnscrambleHex(shapeHex), imported.dbl));
        const ParsedOmaShape parsed = ParseOmaShape(shapeHex, right, left);
        const WebOmaMeasures m{parsed.ztiltR, parsed.ztiltL, parsed.fcrvR, parsed.fcrvL,
                               parsed.box.a,  parsed.box.b,  imported.dbl};
        const std::string web = BuildWebOma(right, 1000, left, 1000, m);
        benchmark::DoNotOptimize(log);
        benchmark::DoNotOptimize(web);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImportChain);

// The driver's scrambled OMA text of a trace to the web OMA text, with the
// ASCII text that is logged on the way.
void BM_TraceChain(benchmark::State& state) {
    std::vector<PolarPoint> right(1201), left(1201);
    for (auto _ : state) {
        const std::string shapeHex = NormalizeOma(UnscrambleHex(kDriverHex));
        const ParsedOmaShape parsed = ParseOmaShape(shapeHex, right, left);
        const std::string log = HexEncode(BinaryToAsciiOma(UnscrambleHex(shapeHex), 18.0));
        const WebOmaMeasures m{parsed.ztiltR, parsed.ztiltL, parsed.fcrvR, parsed.fcrvL, parsed.box.a, parsed.box.b, 18.0};
        const std::string web = BuildWebOma(right, 1000, left, 1000, m);
        benchmark::DoNotOptimize(log);
        benchmark::DoNotOptimize(web);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceChain);

}  // namespace

BENCHMARK_MAIN();
