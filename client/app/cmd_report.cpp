#include "app/command_options.h"
#include "core/client_state.h"
#include "core/problem_report.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

namespace lumetra::cli {

int RunReport(const std::string& out, int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string notice;
    ClientState state(PrepareClientPaths(notice));
    if (!notice.empty()) std::cerr << "lumetra: " << notice << "\n";
    const std::string path = out.empty() ? DefaultReportName() : out;
    const std::vector<ReportItem> items = CollectProblemReport(state.paths, state.settings, state.models);
    std::string error;
    if (!WriteProblemReport(path, items, error)) {
        std::cerr << "lumetra report: " << path << ": " << error << "\n";
        return 1;
    }
    std::cout << path << "\n";
    for (const ReportItem& item : items) std::cerr << "  " << item.name << "  -  " << item.what << "\n";
    return 0;
}

}  // namespace lumetra::cli
