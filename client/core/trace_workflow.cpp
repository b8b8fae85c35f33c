#include "core/trace_workflow.h"

#include "core/driver_settings.h"
#include "core/trace_control.h"
#include "core/settings_file.h"
#include "core/trace_rules.h"
#include "shape/file_tools.h"
#include "shape/numbers.h"

namespace lumetra {

TraceWorkflow::TraceWorkflow(TraceControl& host, SettingsFile& settings, CurrentShape& shape, TracePrompts& prompts,
                             std::string logPath, QObject* parent)
    : QObject(parent), host_(host), settings_(settings), shape_(shape), prompts_(prompts), logPath_(std::move(logPath)) {
    connect(&host_, &TraceControl::traceEvent, this, &TraceWorkflow::onTraceEvent);
    endPoll_.setInterval(100);
    connect(&endPoll_, &QTimer::timeout, this, &TraceWorkflow::checkEnd);
}

void TraceWorkflow::log(const std::string& text) const { AppendLogLine(logPath_, text); }

void TraceWorkflow::start() {
    const DriverSettings settings = ReadDriverSettings(settings_);
    // The section PORTS reaches the driver through its interface, as the
    // port's connection (or none, for the port's own device). A mapping the
    // driver refuses starts nothing.
    if (!settings.network && !host_.setPortPath(settings.port, settings.connection())) {
        failure_ = QStringLiteral("the section PORTS names no usable device for this port: ") +
                   QString::fromStdString(settings.devicePath);
        emit memoLine(failure_);
        emit finished(false);
        return;
    }
    ++generation_;
    fetching_ = false;
    shapeReceived_ = false;
    failure_.clear();
    lastError_.clear();
    if (!busy_) {
        previousTraceText0_ = shape_.traceText0;
        previousShapeOmaHex_ = shape_.shapeOmaHex;
    }
    shape_.traceText0.clear();
    shape_.shapeOmaHex.clear();
    emit shapeChanged();

    for (const auto& [dispid, value] : settings.properties()) host_.put(dispid, value);
    log("Start Tracing ....");
    if (!busy_) {
        busy_ = true;
        emit busyChanged(true);
    }
    host_.start();
    endPoll_.start();
}

void TraceWorkflow::stop() {
    if (!busy_) return;
    host_.stop();
    checkEnd();
}

void TraceWorkflow::onTraceEvent(int code, const QString& text) {
    const std::string utf8 = text.toStdString();
    if (MemoShowsEvent(code)) emit memoLine(QString::fromStdString(MemoLine(code, utf8)));
    if (code < 0) lastError_ = text;
    if (!EventDeliversShape(code, utf8) || fetching_ || !busy_) return;
    fetching_ = true;
    log("Trying to read data mode 0");
    const std::string traceText0 = host_.getData(0);
    const int generation = generation_;
    QTimer::singleShot(500, this, [this, generation, traceText0] { fetchShape(generation, traceText0); });
}

void TraceWorkflow::fetchShape(int generation, const std::string& traceText0) {
    if (generation != generation_) return;  // a new trace started meanwhile
    log("Trying to read data mode 100");
    const std::string omaHex = host_.getData(100);
    log("OMA Tracerdata 0   :" + traceText0);
    log("OMA Tracerdata 100 :" + omaHex);
    if (const auto problem = CheckShapeOutput(omaHex)) {
        const QString message = QString::fromLatin1(problem->message);
        prompts_.showError(QString::fromLatin1(problem->caption), message);
        if (generation != generation_) return;  // a new trace started while the box was open
        failure_ = message;
    } else {
        double distance = DistanceFromCompact(traceText0);
        while (!DistanceAccepted(distance)) {
            const std::optional<QString> answer = prompts_.askDistance();
            if (!answer || generation != generation_) break;
            distance = ParseDecimal(answer->toStdString());
        }
        if (generation != generation_) return;  // a new trace started while the prompt was open
        if (!DistanceAccepted(distance)) {
            failure_ = QStringLiteral("no distance between lenses (DBL) from the tracer");
        } else {
            log("OMA Tracerdata WEB (1):" + ConvertTraceOutput(traceText0, omaHex, distance, shape_));
            log("OMA Tracerdata WEB (2):" + shape_.webOmaHex);
            shapeReceived_ = true;
        }
    }
    if (!shapeReceived_) restorePrevious();
    emit shapeChanged();
    fetching_ = false;
    checkEnd();
}

void TraceWorkflow::restorePrevious() {
    shape_.traceText0 = previousTraceText0_;
    shape_.shapeOmaHex = previousShapeOmaHex_;
}

void TraceWorkflow::checkEnd() {
    if (!busy_) return;
    host_.dispatchPending();
    if (host_.running() || fetching_) return;
    endPoll_.stop();
    busy_ = false;
    if (!shapeReceived_) {
        if (failure_.isEmpty()) failure_ = lastError_.isEmpty() ? QStringLiteral("the trace ended without a shape") : lastError_;
        restorePrevious();
        emit shapeChanged();
    }
    emit busyChanged(false);
    emit finished(shapeReceived_);
}

}  // namespace lumetra
