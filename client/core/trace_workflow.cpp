#include "core/trace_workflow.h"

#include "breloondex.h"
#include "core/config_form.h"
#include "core/driver_settings.h"
#include "core/event_sentence.h"
#include "core/failure_sentence.h"
#include "core/shape_measures.h"
#include "core/trace_control.h"
#include "core/settings_file.h"
#include "core/trace_rules.h"
#include "shape/file_tools.h"
#include "shape/numbers.h"

#include "ondex_events.h"

namespace lumetra {
namespace {

// The texts of CheckShapeOutput, for the translation tools.
[[maybe_unused]] constexpr const char* kFetchProblemTexts[] = {
    QT_TRANSLATE_NOOP("lumetra::TraceWorkflow", "OMA Stopped"),
    QT_TRANSLATE_NOOP("lumetra::TraceWorkflow", "Error : OMA <stopped>"),
    QT_TRANSLATE_NOOP("lumetra::TraceWorkflow", "empty OMA data"),
    QT_TRANSLATE_NOOP("lumetra::TraceWorkflow", "Error : empty OMA Data"),
};

}  // namespace

TraceWorkflow::TraceWorkflow(TraceControl& host, SettingsFile& settings, CurrentShape& shape, TracePrompts& prompts,
                             std::string logPath, QObject* parent)
    : QObject(parent), host_(host), settings_(settings), shape_(shape), prompts_(prompts), logPath_(std::move(logPath)) {
    connect(&host_, &TraceControl::traceEvent, this, &TraceWorkflow::onTraceEvent);
    endPoll_.setInterval(100);
    connect(&endPoll_, &QTimer::timeout, this, &TraceWorkflow::checkEnd);
    noAnswer_.setSingleShot(true);
    connect(&noAnswer_, &QTimer::timeout, this, [this] { stopAfterNoAnswer(noAnswerTimeout_); });
}

void TraceWorkflow::log(const std::string& text) const { AppendLogLine(logPath_, text); }

void TraceWorkflow::start() {
    const DriverSettings settings = ReadDriverSettings(settings_);
    // The section PORTS reaches the driver through its interface, as the
    // port's connection (or none, for the port's own device). A mapping the
    // driver refuses starts nothing.
    if (!settings.network && !host_.setPortPath(settings.port, settings.connection())) {
        failure_ = tr("The section PORTS of the settings names no usable device for this port: %1")
                       .arg(QString::fromStdString(settings.devicePath));
        failureSentence_ = failure_;
        failureKind_ = FailureKind::Other;
        emit memoLine(failure_);
        emit failed(failureSentence_, false);
        emit finished(false);
        return;
    }
    ++generation_;
    fetching_ = false;
    shapeReceived_ = false;
    failure_.clear();
    failureSentence_.clear();
    failureKind_ = FailureKind::Other;
    lastError_.clear();
    lastErrorCode_ = 0;
    noAnswerSeconds_ = 0;
    stoppedByUser_ = false;
    naks_ = 0;
    acknowledged_ = false;
    if (!busy_) {
        previousTraceText0_ = shape_.traceText0;
        previousShapeOmaHex_ = shape_.shapeOmaHex;
    }
    shape_.traceText0.clear();
    shape_.shapeOmaHex.clear();
    emit shapeChanged();

    facts_ = {};
    facts_.port = settings_.readString("MAIN", "TracerPort", "");
    facts_.network = settings.network;
    facts_.passive = settings.network && settings.port == ONDEX_PORT_TCP_PASSIVE;
    facts_.modelChosen = settings_.readInteger("MAIN", kModelKey, 0) != 0;
    if (settings.network) {
        // A passive link listens on a port of this computer; an active one calls the tracer's address.
        const std::string host =
            facts_.passive ? std::string() : settings_.readString("MAIN", "TracerIPAddress", kTraceDefaultIpAddress) + ":";
        facts_.address = host + std::to_string(settings.ipPort);
    } else if (facts_.port.starts_with("COM")) {
        // Where the driver looks for COM n when the settings map it nowhere.
        facts_.device = settings.devicePath.empty() ? "/dev/ttyS" + std::to_string(settings.port - 1) : settings.devicePath;
    }
    for (const auto& [dispid, value] : settings.properties()) host_.put(dispid, value);
    log("Start Tracing ....");
    if (!busy_) {
        busy_ = true;
        emit busyChanged(true);
    }
    host_.start();
    endPoll_.start();
    if (noAnswerTimeout_ > 0) noAnswer_.start(noAnswerTimeout_ * 1000);
}

void TraceWorkflow::stop() {
    if (!busy_) return;
    if (noAnswerSeconds_ == 0) stoppedByUser_ = true;
    host_.stop();
    checkEnd();
}

void TraceWorkflow::stopAfterNoAnswer(int seconds) {
    if (!busy_) return;
    noAnswerSeconds_ = seconds;
    stop();
}

void TraceWorkflow::onTraceEvent(int code, const QString& text) {
    const std::string utf8 = text.toStdString();
    if (MemoShowsEvent(code)) emit memoLine(EventMemoLine(code, utf8));
    // The first event that says what failed explains the job; the closing
    // "stopped with error" after it does not.
    if (code < 0 && !ExplainsFailure(lastErrorCode_)) {
        lastError_ = text;
        lastErrorCode_ = code;
    }
    if (code == ONDEX_EVENT_NAK_RECEIVED) ++naks_;
    if (code == ONDEX_EVENT_ACK_RECEIVED && text.startsWith(QStringLiteral("ACK"))) acknowledged_ = true;
    if (!EventDeliversShape(code, utf8) || fetching_ || !busy_) return;
    // The tracer delivered: the rest is ours, however long the user takes.
    noAnswer_.stop();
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
    // Sizes only: the log holds no whole shapes.
    log("OMA Tracerdata 0   : " + std::to_string(traceText0.size()) + " characters");
    log("OMA Tracerdata 100 : " + std::to_string(omaHex.size()) + " characters");
    if (const auto problem = CheckShapeOutput(omaHex)) {
        const QString message = tr(problem->message);
        prompts_.showError(tr(problem->caption), message);
        if (generation != generation_) return;  // a new trace started while the box was open
        failure_ = message;
    } else {
        double distance = DistanceFromCompact(traceText0);
        QString rejected;
        while (!DistanceAccepted(distance)) {
            const std::optional<QString> answer = prompts_.askDistance(rejected);
            if (!answer || generation != generation_) break;
            distance = ParseDecimal(answer->toStdString());
            rejected = *answer;
        }
        if (generation != generation_) return;  // a new trace started while the prompt was open
        if (!DistanceAccepted(distance)) {
            failure_ = tr("no distance between lenses (DBL) from the tracer; the previous shape is kept");
        } else {
            ConvertTraceOutput(traceText0, omaHex, distance, shape_);
            log("OMA Tracerdata WEB: " + ShapeLogSummary(shape_));
            shapeReceived_ = true;
        }
    }
    if (!shapeReceived_) restorePrevious();
    emit shapeChanged();
    fetching_ = false;
    checkEnd();
}

void TraceWorkflow::describeFailure() {
    facts_.eventCode = lastErrorCode_;
    facts_.eventText = lastError_.toStdString();
    facts_.noAnswerSeconds = noAnswerSeconds_;
    facts_.stoppedByUser = stoppedByUser_;
    facts_.refusedOnly = naks_ > 0 && !acknowledged_;
    facts_.osError = host_.lastOpenError(facts_.device);
    const FailureDescription d = DescribeFailure(facts_);
    failureKind_ = d.kind;
    failureSentence_ = FailureSentence(facts_, d);
    emit failed(failureSentence_, d.userMustAct);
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
    noAnswer_.stop();
    busy_ = false;
    if (!shapeReceived_) {
        const bool fromDriver = failure_.isEmpty();
        if (fromDriver) failure_ = lastError_.isEmpty() ? tr("the trace ended without a shape") : lastError_;
        restorePrevious();
        emit shapeChanged();
        if (fromDriver) {
            describeFailure();
        } else {
            failureSentence_ = failure_;
            emit failed(failureSentence_, false);
        }
    }
    emit busyChanged(false);
    emit finished(shapeReceived_);
}

}  // namespace lumetra
