// Listing the order sources at the list's capacity: 10,000 SQLite orders and
// a 10,000-record DBF shape table with 2 KB radius strings.
#include "source_fixtures.h"
#include "sources/shape_list.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace lumetra;
using namespace lumetra::test;
namespace fs = std::filesystem;

constexpr int kOrders = 10000;

const std::string& Directory() {
    static const std::string dir = [] {
        std::string path = (fs::temp_directory_path() / "lumetra-bench-XXXXXX").string();
        if (!mkdtemp(path.data())) std::abort();
        return path;
    }();
    return dir;
}

// Fixtures are written once; the benchmark library calls each function several times.
const std::string& SqliteFile() {
    static const std::string file = [] {
        const std::string path = Directory() + "/orders.db3";
        std::vector<Order> orders;
        const std::string form = DatabaseForm(25, 20);
        for (int i = 1; i <= kOrders; ++i) {
            orders.push_back({i, "ref " + std::to_string(i), "2024-01-02 03:04:05", OrderXml(form, "")});
        }
        WriteOrderDatabase(path, orders);
        return path;
    }();
    return file;
}

const std::string& DbfFile() {
    static const std::string file = [] {
        const std::string dir = Directory();
        std::vector<DbfRow> header, shapes;
        const std::string form = DatabaseForm(25, 20);
        for (int i = 0; i < kOrders; ++i) {
            header.push_back({"N" + std::to_string(i), "ref", "20240102"});
            shapes.push_back({"n" + std::to_string(i), form, "50.00", "40.00", "18.00"});
        }
        WriteShapelibTable(dir + "/order_header.dbf", {{"ORDNUMB", 'C', 10}, {"REFERENCE", 'C', 20}, {"ENTRYDATE", 'C', 8}},
                           header);
        WriteTableBytes(dir + "/order_shape.dbf", 0x03,
                        {{"ORDNUMB", 'C', 10}, {"FORM", 'C', 2014}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                        shapes);
        return dir + "/order_shape.dbf";
    }();
    return file;
}

void ListSqlite(benchmark::State& state) {
    const std::string& file = SqliteFile();
    for (auto _ : state) {
        const ShapeList list = ReadShapeList(file);
        if (list.entries.size() != kOrders) state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(ListSqlite)->Unit(benchmark::kMillisecond);

void ListDbf(benchmark::State& state) {
    const std::string& file = DbfFile();
    for (auto _ : state) {
        const ShapeList list = ReadShapeList(file);
        if (list.entries.size() != kOrders) state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(ListDbf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Directory(), ec);
    return 0;
}
