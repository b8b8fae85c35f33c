#include "oma/oma_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/diagnostics.h"
#include "core/files.h"

namespace ondex {

namespace {

constexpr char kTestFile[] = "test.oma";
// The answer's STATUS for a shape the host refuses: the error level of the
// record's scale (0 success, 1 information, 2 warning, 3 error), which
// tracers show as a failed transfer.
constexpr char kOmaRefusedStatus[] = "3";
constexpr std::size_t kTestFileMax = 40000;
const char* const kSituationText[] = {"INI session", "Working on JOB", "INI requested", "JOB requested"};

std::string Formatted(const char* format, int code) {
    char text[96];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

}  // namespace

int OmaHostDriver::Trace() {
    const OmaSessionProfile& p = profile_;
    if (p.refusesTestMode && testMode) {
        Notify(ONDEX_EVENT_TEST_MODE, "Test mode not supported.");
        dataValid = false;
        return ONDEX_EVENT_TEST_MODE;
    }
    auto progress = [&](const char* what) {
        if (p.reportsProgress) Notify(ONDEX_EVENT_PROTOCOL_TRACE, std::string(p.progressName) + what);
    };
    progress("::GetForm");
    int result = 0;
    try {
        if (!testMode) {
            OpenLink();
            link->SetTimeouts(0, p.readTimeoutTenths);
        }
        if (p.announcesStartup) Notify(ONDEX_EVENT_INFO, "Session startup...");
        std::string message = RunSession();
        progress("::GetForm past session");
        // A data answer whose radii contradict its own format records is no
        // shape: the job fails and keeps nothing of it.
        if (parser.ansKind == 2) {
            if (std::string why = MalformedShape(); !why.empty()) throw DriverError::Code(kOmaMalformedShape, why);
        }
        len = static_cast<int>(std::min<std::size_t>(message.size(), kBufferSize));
        std::memcpy(buf.get(), message.data(), static_cast<std::size_t>(len));
        dataValid = true;
        Notify(ONDEX_EVENT_SUCCESS, "Data successfully received.");
    } catch (const LinkOpenFailure&) {
        throw;  // the trace thread reports its text
    } catch (const DriverError& e) {
        result = ReportFailure(e);
    } catch (...) {
        CloseLink();
        throw;
    }
    if (!(testMode && p.keepsLinkInTestMode)) CloseLink();
    return result;
}

int OmaHostDriver::ReportFailure(const DriverError& e) {
    const OmaSessionProfile& p = profile_;
    // Stop cancels the link under a blocked read or write: the job was
    // stopped, it did not fail.
    const bool cancelled = e.source == DriverError::Source::Link && stopRequest;
    switch (cancelled ? DriverError::Source::Code : e.source) {
        case DriverError::Source::Code: {
            const int code = cancelled ? kCancelCode : e.code;
            Notify(code, cancelled || e.text.empty() ? Formatted(p.codeFailureFormat, code) : e.text);
            return code;
        }
        case DriverError::Source::Link:
            Notify(e.code, Formatted("Sio Error %d", e.code));
            return e.code;
        case DriverError::Source::Text:
            Notify(p.textFailureCode, e.text);
            return p.textFailureCode;
    }
    return e.code;
}

std::string OmaHostDriver::BuildAnswer(std::span<const AnswerRecord> records, std::string_view status) {
    AnswerFormats formats;
    if (profile_.formats) formats = profile_.formats(parser, tracerType);
    std::string answer;
    for (const AnswerRecord& r : records) {
        switch (r.value) {
            case AnswerValue::Literal:
                answer += MakeRecord(r.label, std::string_view(r.label) == "STATUS" ? status : std::string_view(r.text));
                break;
            case AnswerValue::Request:
                answer += MakeRecord(r.label, parser.reqValue);
                break;
            case AnswerValue::Job:
                answer += MakeRecord(r.label, parser.jobValue.empty() ? std::string("?") : parser.jobValue);
                break;
            case AnswerValue::DefNumbered:
                answer += MakeRecord(r.label, parser.defValue + ";1234");
                break;
            case AnswerValue::TraceFormat:
                answer += MakeRecord(r.label, formats.trace);
                break;
            case AnswerValue::ZFormat:
                if (!formats.z.empty()) answer += MakeRecord(r.label, formats.z);
                break;
            case AnswerValue::DrillFormat:
                if (!formats.drill.empty()) answer += MakeRecord(r.label, formats.drill);
                break;
        }
    }
    return answer;
}

std::string OmaHostDriver::ReadTestFile() {
    std::optional<std::string> read = ReadFileStart(ConfigPath(kTestFile), kTestFileMax, ReadMode::Binary);
    if (!read) throw DriverError::Code(-30);
    std::string content = std::move(*read);
    Notify(ONDEX_EVENT_TEST_FILE_READ, "Read Test.oma ...");
    testFileRead = true;
    content.resize(std::min(content.size(), content.find('\0')));
    return content;
}

void OmaHostDriver::SendLastAnswer(const std::string& text) {
    // The shape is in: a tracer that does not acknowledge this answer must
    // not hold the job for a whole read time-out, nor cost the shape.
    link->SetTimeouts(0, std::min(profile_.readTimeoutTenths, kLastAckTenths));
    if (!SendMessage(text))
        Notify(ONDEX_EVENT_LAST_ANSWER_UNACKNOWLEDGED, "No acknowledgement of the last answer: the shape is kept.");
}

void OmaHostDriver::DumpMessage(const std::string& message) {
    char name[16];
    std::snprintf(name, sizeof name, "OMA.%03d", ++dumpCounter_);
    WriteWholeFile(DriveCLogPath(name), message);
}

std::string OmaHostDriver::RunSession() {
    const OmaSessionProfile& p = profile_;
    auto progress = [&](const char* what) {
        if (p.reportsProgress) Notify(ONDEX_EVENT_PROTOCOL_TRACE, std::string(p.progressName) + what);
    };
    if (p.crc == OmaSessionProfile::Crc::Off) useCRC = false;
    if (p.crc == OmaSessionProfile::Crc::OffByMarker) {
        useCRC = !diagnostics::NoCrcMarkerPresent();
    }
    if (p.alwaysTalksToDevice) {
        // Without a device link there is nobody to talk to.
        if (!link) {
            Notify(p.testModeEvent, "Test modus not supported.");
            throw DriverError::Code(ONDEX_EVENT_TEST_MODE);
        }
        testMode = false;
        progress("::Session");
    }
    if (!testMode) Notify(ONDEX_EVENT_PROMPT, p.prompt);

    for (;;) {
        std::string received;
        if (testMode) {
            if (!p.readsTestFile) {
                Notify(p.testModeEvent, "Test modus not supported.");
                throw DriverError::Code(p.testModeFailure);
            }
            received = ReadTestFile();
        } else {
            progress("::Session before getMessage");
            received = ReceiveMessage();
            progress("::Session past getMessage");
            if (p.dumpsMessages && debugLevel > 3) DumpMessage(received);
            if (p.checksStopAfterReceive && stopRequest) throw DriverError::Code(kCancelCode);
        }

        if (p.resetsPerMessage) parser.Reset();
        int kind = parser.ParseMessage(received);
        if (kind == -1) {
            progress("::Session SyntaxError");
            throw DriverError::Code(p.notOmaFailure);
        }

        int situation = -1;
        if (kind == 3) situation = parser.ansKind == 1 ? 0 : 1;
        if (kind == 1) situation = parser.reqKind == 1 ? 2 : 3;
        if (situation >= 0) {
            Notify(p.firstSessionEvent + situation, kSituationText[situation]);
            const std::span<const AnswerRecord> answers[] = {p.iniSession, p.lastAnswer, p.iniRequested, p.jobRequested};
            // A shape that is no shape is refused in the answer itself: the
            // tracer must not take a malformed shape as accepted.
            const std::string malformed = situation == 1 && parser.ansKind == 2 ? MalformedShape() : std::string();
            std::string text = BuildAnswer(answers[situation], malformed.empty() ? "0" : kOmaRefusedStatus);
            if (!malformed.empty()) {
                if (!testMode) SendLastAnswer(text);
                throw DriverError::Code(kOmaMalformedShape, malformed);
            }
            if (!testMode) {
                if (situation == 1)
                    SendLastAnswer(text);
                else
                    SendMessage(text);
            }
            if (situation == 1) {
                progress("::Session ready");
                return received;
            }
        }
        if (testFileRead) return received;
    }
}

}  // namespace ondex
