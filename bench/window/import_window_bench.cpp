// The import window as a user meets it: a database of 10,000 orders read,
// listed and painted, from the choice of the file to the picture.
#include "source_fixtures.h"
#include "ui/import_shape_dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QListView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace lumetra;
using namespace lumetra::test;
namespace fs = std::filesystem;
constexpr int kOrders = 10000;

std::string Database() {
    const fs::path path = fs::temp_directory_path() / "lumetra-import-window-bench.db3";
    if (!fs::exists(path)) {
        std::vector<Order> orders;
        const std::string form = DatabaseForm(25, 20);
        for (int i = 1; i <= kOrders; ++i) {
            orders.push_back({i, "ref " + std::to_string(i), "2024-01-02 03:04:05", OrderXml(form, "")});
        }
        WriteOrderDatabase(path.string(), orders);
    }
    return path.string();
}

void BM_ImportWindowListsAndPaints10000Orders(benchmark::State& state) {
    const QString file = QString::fromStdString(Database());
    ImportShapeDialog dialog;
    dialog.resize(640, 480);
    dialog.show();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QEventLoop listed;
        QObject::connect(&dialog, &ImportShapeDialog::listRead, &listed, &QEventLoop::quit);
        dialog.importFile(file);
        listed.exec();  // the list is read beside the window
        const QImage picture = dialog.grab().toImage();  // the list painted as it stands
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        if (dialog.shapeListBox()->model()->rowCount() != kOrders || picture.isNull()) state.SkipWithError("not listed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_ImportWindowListsAndPaints10000Orders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
