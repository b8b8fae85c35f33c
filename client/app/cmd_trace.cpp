#include "app/command_text.h"
#include "app/command_options.h"
#include "shape/utf8_path.h"
#include "app/gui_module.h"
#include "core/client_state.h"
#include "core/config_form.h"
#include "core/ondex_host.h"
#include "core/session_recorder.h"
#include "core/trace_rules.h"
#include "core/trace_workflow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace lumetra::cli {
namespace {

// Nobody to ask on the command line: messages go to standard error, and a
// missing distance between lenses ends the trace.
class ConsolePrompts : public TracePrompts {
public:
    void showError(const QString& caption, const QString& text) override {
        std::cerr << "lumetra trace: " << caption.toStdString() << ": " << text.toStdString() << "\n";
    }
    std::optional<QString> askDistance(const QString&) override { return std::nullopt; }
};

}  // namespace

int RunTrace(const TraceOptions& o, int argc, char** argv) {
    int width = 0, height = 0;
    if (!ParseImageSize(o.size, width, height)) {
        std::cerr << "lumetra trace: --size " << o.size << ": give WxH, each 16 to 8192\n";
        return 2;
    }
    // Only a picture needs the GUI libraries.
    const gui::Entries* gui = o.png.empty() ? nullptr : LoadGuiFor("trace");
    if (!o.png.empty() && !gui) return 1;
    const std::unique_ptr<QCoreApplication> app(gui ? gui->makeApplication(argc, argv) : new QCoreApplication(argc, argv));
    std::string notice;
    ClientPaths paths;
    if (o.settingsPath.empty()) {
        paths = PrepareClientPaths(notice);
    } else {
        // The log lives beside a settings file given by name.
        const std::string dir = Utf8FromPath(PathFromUtf8(o.settingsPath).parent_path());
        paths = ClientPaths::InOneFolder(dir.empty() ? "." : dir);
    }
    ClientState state(paths, o.settingsPath.empty() ? paths.settingsFile() : o.settingsPath);
    // The sentences in the user's language, as in the window.
    InstallCommandLanguage(*app, state.settings.readString("MAIN", "Language", ""));
    if (!notice.empty()) std::cerr << "lumetra: " << notice << "\n";
    OndexHost host;
    ConsolePrompts prompts;
    TraceWorkflow workflow(host, state.settings, state.shape, prompts, state.logPath);
    SessionRecorder recorder(workflow, host, state.settings, state.models, KeptSessions(state.paths.sessionsDir()));
    QObject::connect(&workflow, &TraceWorkflow::memoLine,
                     [](const QString& line) { std::cerr << line.toStdString() << std::endl; });

    workflow.setNoAnswerTimeout(
        o.timeoutSeconds > 0 ? o.timeoutSeconds : state.settings.readInteger("MAIN", kTraceTimeoutKey, kDefaultNoAnswerSeconds));
    int status = 1;
    QObject::connect(&workflow, &TraceWorkflow::finished, [&](bool shapeReceived) {
        if (!shapeReceived) {
            std::cerr << "lumetra trace: " << workflow.failureSentence().toStdString() << "\n";
        } else {
            status = 0;
            std::cout << QByteArray::fromHex(QByteArray::fromStdString(state.shape.webOmaHex)).toStdString()
                      << BoxLine(state.shape) << std::endl;
            if (gui && !gui->saveShapeView(state.shape, width, height, o.png)) {
                std::cerr << "lumetra trace: " << o.png << ": " << Text(CommandText::tr("the picture could not be written"))
                          << "\n";
                status = 1;
            } else if (!o.png.empty()) {
                std::cerr << "lumetra trace: "
                          << Text(CommandText::tr("picture written to %1").arg(QString::fromStdString(o.png))) << "\n";
            }
            if (!std::cout.good()) status = 1;
        }
        QCoreApplication::exit(status);
    });
    // The job starts once the event loop runs, so early events find it running.
    QTimer::singleShot(0, [&] { workflow.start(); });
    QCoreApplication::exec();
    return status;
}

}  // namespace lumetra::cli
