#include "app/command_text.h"
#include "app/command_options.h"
#include "app/gui_module.h"
#include "convert/batch_convert.h"
#include "core/translated_reason.h"

#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace lumetra::cli {
namespace {

using Clock = std::chrono::steady_clock;

// "-" stands for the paths on standard input, one a line.
std::vector<std::string> ExpandStandardInput(const std::vector<std::string>& inputs) {
    std::vector<std::string> paths;
    for (const std::string& input : inputs) {
        if (input != "-") {
            paths.push_back(input);
            continue;
        }
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) paths.push_back(line);
        }
    }
    return paths;
}

std::string Duration(double seconds) {
    const long s = std::lround(seconds);
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    }
    return text;
}

// A bar redrawn in place on a terminal; plain lines every few seconds
// otherwise (logs, pipes).
class ProgressReport {
public:
    explicit ProgressReport(bool terminal) : terminal_(terminal), start_(Clock::now()), shown_(start_) {}

    void Show(const ConvertProgress& p, bool last) {
        const Clock::time_point now = Clock::now();
        if (!last && now - shown_ < (terminal_ ? std::chrono::milliseconds(100) : std::chrono::seconds(2))) return;
        if (!terminal_ && last) return;  // the summary follows
        shown_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double rate = elapsed > 0 ? static_cast<double>(p.done) / elapsed : 0;
        const std::size_t total = std::max(p.total, p.done);
        const std::string left = rate > 0 ? Duration(static_cast<double>(total - p.done) / rate) : "?";
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, "%zu/%zu  %.0f/s  %s", p.done, total, rate,
                      Text(CommandText::tr("%1 left").arg(QString::fromStdString(left))).c_str());
        if (terminal_) {
            constexpr int kWidth = 30;
            const int filled = total ? static_cast<int>(kWidth * p.done / total) : kWidth;
            std::string bar(static_cast<std::size_t>(filled), '#');
            bar.resize(kWidth, '.');
            std::fprintf(stderr, "\r[%s] %s   ", bar.c_str(), numbers);
            if (last) std::fputc('\n', stderr);
        } else {
            std::fprintf(stderr, "lumetra convert: %s\n", numbers);
        }
        std::fflush(stderr);
    }

private:
    bool terminal_;
    Clock::time_point start_;
    Clock::time_point shown_;
};

std::optional<SideChoice> SideOf(const std::string& text) {
    if (text == "R" || text == "r") return SideChoice::Right;
    if (text == "L" || text == "l") return SideChoice::Left;
    if (text == "both") return SideChoice::Both;
    return std::nullopt;
}

}  // namespace

int RunConvert(const ConvertOptions& o, int argc, char** argv) {
    // Pictures need the GUI module's application; the others Qt Core's alone,
    // for the messages in the user's language.
    const gui::Entries* gui = nullptr;
    if (o.to == "png") {
        gui = LoadGuiFor("convert");
        if (!gui) return 1;
    }
    const std::unique_ptr<QCoreApplication> app(gui ? gui->makeApplication(argc, argv) : new QCoreApplication(argc, argv));
    InstallCommandLanguage(*app, {});
    const std::optional<SideChoice> side = SideOf(o.side);
    if (!side) {
        std::cerr << "lumetra convert: --side " << o.side << ": " << Text(CommandText::tr("give R, L or both")) << "\n";
        return 2;
    }
    int width = 0, height = 0;
    if (!ParseImageSize(o.size, width, height)) {
        std::cerr << "lumetra convert: --size " << o.size << ": " << Text(CommandText::tr("give WxH, each 16 to 8192")) << "\n";
        return 2;
    }
    ConvertSettings settings;
    settings.outDir = o.out;
    settings.jobs = o.jobs;
    settings.side = *side;
    settings.replace = o.force;

    if (gui) {
        // Painting into images, text included, works on any thread in Qt 6.
        settings.target = {"png", [=](const ImportedShape& shape, SideChoice s, TemporaryFile& file, std::string& error) {
                               return gui->writeShapePicture(shape, s, width, height, file.path(), error);
                           }};
    } else {
        settings.target = o.to == "oma" ? WebOmaTarget() : o.to == "svg" ? SvgTarget() : DxfTarget();
    }

    std::vector<ConvertInput> inputs;
    std::vector<ConvertProblem> problems;
    CollectInputs(ExpandStandardInput(o.inputs), inputs, problems);

    const Clock::time_point start = Clock::now();
    BatchConversion batch(std::move(inputs), std::move(settings));
    batch.Start();
    ProgressReport report(isatty(STDERR_FILENO) == 1);
    for (ConvertProgress p = batch.Progress(); !p.finished; p = batch.Progress()) {
        report.Show(p, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    report.Show(batch.Progress(), true);
    ConvertSummary summary = batch.Finish();
    summary.failed.insert(summary.failed.begin(), problems.begin(), problems.end());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const auto say = [](const QString& what, const ConvertProblem& p) {
        std::cout << Text(what.arg(QString::fromStdString(p.what), TranslatedReason(p.reason))) << "\n";
    };
    for (const ConvertProblem& p : summary.renamed) say(CommandText::tr("renamed %1: %2"), p);
    for (const ConvertProblem& p : summary.skipped) say(CommandText::tr("skipped %1: %2"), p);
    for (const ConvertProblem& p : summary.failed) say(CommandText::tr("failed  %1: %2"), p);
    char time[64];
    std::snprintf(time, sizeof time, "%.1f", seconds);
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.0f", seconds > 0 ? static_cast<double>(summary.converted) / seconds : 0.0);
    std::cout << Text(CommandText::tr("converted %1, skipped %2, failed %3 in %4 s (%5 shapes/s)")
                          .arg(summary.converted)
                          .arg(summary.skipped.size())
                          .arg(summary.failed.size())
                          .arg(QString::fromLatin1(time), QString::fromLatin1(rate)))
              << std::endl;
    return summary.failed.empty() ? 0 : 1;
}

}  // namespace lumetra::cli
