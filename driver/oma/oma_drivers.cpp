#include "oma/oma_drivers.h"

#include <string>

namespace ondex {

namespace {

using V = AnswerValue;
using Crc = OmaSessionProfile::Crc;

constexpr int kLongWait = 300;  // 30 s

constexpr AnswerRecord kReqJob[] = {{"ANS", V::Request}, {"STATUS", V::Literal, "0"}, {"JOB", V::Job}};

// GENOMA answers with the largest format and point count the tracer announced.
AnswerFormats AnnouncedFormats(const OMAParser& p, int) {
    AnswerFormats f;
    f.trace = std::to_string(p.maxTrcFormat) + ";" + std::to_string(p.maxTrcCount) + ";E;B";
    if (p.maxZCount > 0) f.z = std::to_string(p.maxZFormat) + ";" + std::to_string(p.maxZCount) + ";E;B";
    return f;
}

// eTess asks for packed formats unless the type's record says ASCII, and for
// the drill data when the record says so.
AnswerFormats ETessFormats(const OMAParser&, int tracerType) {
    AnswerFormats f;
    if (TracerTypeHas(tracerType, kAsciiFormats)) {
        f.trace = "1;800;E;B";
        f.z = "1;200;E;B";
    } else {
        f.trace = "4;800;E;B";
        f.z = "4;200;E;B";
    }
    if (TracerTypeHas(tracerType, kDrillFormat)) f.drill = "C";
    return f;
}

constexpr AnswerRecord kGenIni[] = {{"ANS", V::Literal, "INI"},
                                    {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},
                                    {"TRCFMT", V::TraceFormat},
                                    {"ZFMT", V::ZFormat}};
constexpr AnswerRecord kGenJob[] = {
    {"ANS", V::Request}, {"STATUS", V::Literal, "0"}, {"JOB", V::Job}, {"TRCFMT", V::TraceFormat}, {"ZFMT", V::ZFormat}};
const OmaSessionProfile kGenoma = {.progressName = "GENOMA",
                                   .readTimeoutTenths = kLongWait,
                                   .crc = Crc::OffByMarker,
                                   .refusesTestMode = false,
                                   .keepsLinkInTestMode = true,
                                   .readsTestFile = true,
                                   .textFailureCode = -91,
                                   .iniSession = kGenIni,
                                   .jobRequested = kGenJob,
                                   .formats = AnnouncedFormats};

constexpr AnswerRecord kBriotIni[] = {{"ANS", V::Literal, "INI"},
                                      {"STATUS", V::Literal, "0"},
                                      {"DEF", V::DefNumbered},
                                      {"TRCFMT", V::Literal, "3;512;E;B"},
                                      {"ZFMT", V::Literal, "3;512;E;B"}};
constexpr AnswerRecord kBriotJob[] = {{"ANS", V::Literal, "TRC"},
                                      {"STATUS", V::Literal, "0"},
                                      {"JOB", V::Job},
                                      {"TRCFMT", V::Literal, "1;512;E;B"},
                                      {"ZFMT", V::Literal, "1;512;E;B"}};
const OmaSessionProfile kBriotSfn2 = {.progressName = "BriotSFN2",
                                      .readTimeoutTenths = kLongWait,
                                      .checksStopAfterReceive = true,
                                      .announcesStartup = true,
                                      .iniSession = kBriotIni,
                                      .jobRequested = kBriotJob};

constexpr AnswerRecord kFr50Ini[] = {{"ANS", V::Literal, "INI"},
                                     {"STATUS", V::Literal, "0"},
                                     {"DEF", V::DefNumbered},
                                     {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;250;E;B"}};
constexpr AnswerRecord kFr50Job[] = {{"ANS", V::Literal, "TRC"},
                                     {"STATUS", V::Literal, "0"},
                                     {"JOB", V::Job},
                                     {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;250;E;B"}};
const OmaSessionProfile kFr50 = {.progressName = "FR50",
                                 .prompt = "Please press <TRANS> on tracer.",
                                 .readTimeoutTenths = kLongWait,
                                 .iniSession = kFr50Ini,
                                 .jobRequested = kFr50Job};

constexpr AnswerRecord kGt3Ini[] = {{"ANS", V::Literal, "INI"},
                                    {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},
                                    {"TRCFMT", V::Literal, "3;1000;E;B"},
                                    {"ZFMT", V::Literal, "3;250;E;B"}};
constexpr AnswerRecord kGt3Job[] = {{"ANS", V::Literal, "TRC"},
                                    {"STATUS", V::Literal, "0"},
                                    {"JOB", V::Job},
                                    {"TRCFMT", V::Literal, "3;1000;E;B"},
                                    {"ZFMT", V::Literal, "3;250;E;B"}};
const OmaSessionProfile kGt3000 = {.progressName = "GT3000OMA",
                                   .checksStopAfterReceive = true,
                                   .iniSession = kGt3Ini,
                                   .lastAnswer = kReqJob,
                                   .jobRequested = kGt3Job};

constexpr AnswerRecord kGt5Ini[] = {{"ANS", V::Literal, "INI"},        {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},           {"TRCFMT", V::Literal, "3;512;E;B"},
                                    {"ZFMT", V::Literal, "3;512;E;B"}, {"TIMEOUT", V::Literal, "30;30;6"}};
constexpr AnswerRecord kGt5Job[] = {{"ANS", V::Request},
                                    {"STATUS", V::Literal, "0"},
                                    {"JOB", V::Job},
                                    {"TRCFMT", V::Literal, "1;512;E;B"},
                                    {"ZFMT", V::Literal, "1;512;E;B"}};
const OmaSessionProfile kGt5000 = {.progressName = "GT5000OMA",
                                   .checksStopAfterReceive = true,
                                   .iniSession = kGt5Ini,
                                   .lastAnswer = kReqJob,
                                   .jobRequested = kGt5Job};

constexpr AnswerRecord kIndoIni[] = {{"ANS", V::Literal, "INI"},
                                     {"STATUS", V::Literal, "0"},
                                     {"DEF", V::DefNumbered},
                                     {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;1000;E;B"}};
constexpr AnswerRecord kIndoJob[] = {{"ANS", V::Literal, "TRC"},
                                     {"STATUS", V::Literal, "0"},
                                     {"JOB", V::Job},
                                     {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;1000;E;B"}};
const OmaSessionProfile kIndo = {.progressName = "INDOOMA", .crc = Crc::Off, .iniSession = kIndoIni, .jobRequested = kIndoJob};

constexpr AnswerRecord kPhiIni[] = {{"ANS", V::Literal, "INI"},
                                    {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},
                                    {"TRCFMT", V::Literal, "1;800;E;B"},
                                    {"ZFMT", V::Literal, "1;200;E;B"}};
constexpr AnswerRecord kPhiJob[] = {{"ANS", V::Literal, "TRC"},
                                    {"STATUS", V::Literal, "0"},
                                    {"JOB", V::Job},
                                    {"TRCFMT", V::Literal, "1;800;E;B"},
                                    {"ZFMT", V::Literal, "1;200;E;B"}};
const OmaSessionProfile kPhi = {.progressName = "PhiOMA",
                                .refusesTestMode = false,
                                .keepsLinkInTestMode = true,
                                .alwaysTalksToDevice = true,
                                .testModeEvent = 3,
                                .dumpsMessages = true,
                                .iniSession = kPhiIni,
                                .jobRequested = kPhiJob};

constexpr AnswerRecord kETessIni[] = {{"ANS", V::Literal, "INI"}, {"STATUS", V::Literal, "0"}, {"DEF", V::DefNumbered},
                                      {"TRCFMT", V::TraceFormat}, {"ZFMT", V::ZFormat},        {"DRLFMT", V::DrillFormat}};
constexpr AnswerRecord kETessJob[] = {{"ANS", V::Request},        {"STATUS", V::Literal, "0"}, {"JOB", V::Job},
                                      {"TRCFMT", V::TraceFormat}, {"ZFMT", V::ZFormat},        {"DRLFMT", V::DrillFormat}};
const OmaSessionProfile kETess = {.progressName = "eTess",
                                  .refusesTestMode = false,
                                  .alwaysTalksToDevice = true,
                                  .testModeEvent = 3,
                                  .checksStopAfterReceive = true,
                                  .resetsPerMessage = true,
                                  .reportsProgress = true,
                                  .iniSession = kETessIni,
                                  .lastAnswer = kReqJob,
                                  .jobRequested = kETessJob,
                                  .formats = ETessFormats};

constexpr AnswerRecord kWecoIni[] = {
    {"ANS", V::Request}, {"STATUS", V::Literal, "0"}, {"TRCFMT", V::Literal, "3;512;E;B"}, {"ZFMT", V::Literal, "3;512;E;B"}};
const OmaSessionProfile kWeco = {.progressName = "WECOTRC3",
                                 .refusesTestMode = false,
                                 .testModeFailure = -99,
                                 .firstSessionEvent = 11,
                                 .checksStopAfterReceive = true,
                                 .notOmaFailure = -100,
                                 .codeFailureFormat = "Syntax error %d in OMA protokoll ...",
                                 .iniSession = kWecoIni,
                                 .lastAnswer = kReqJob,
                                 .jobRequested = kReqJob};

}  // namespace

GENOMA::GENOMA() : OmaHostDriver(kGenoma) {}
INDOOMA::INDOOMA() : OmaHostDriver(kIndo) { useCRC = false; }
PhiOMA::PhiOMA() : OmaHostDriver(kPhi) {}
eTess::eTess() : OmaHostDriver(kETess) {}
WECOTRC3::WECOTRC3() : OmaHostDriver(kWeco) {}
FR50::FR50() : OmaHostDriver(kFr50) {}
BriotSFN2::BriotSFN2() : OmaHostDriver(kBriotSfn2) {}
GT3000OMA::GT3000OMA() : OmaHostDriver(kGt3000) {}
GT5000OMA::GT5000OMA() : OmaHostDriver(kGt5000) {}

int GENOMA::GetShape(ShapeRecord& shape) {
    if (!dataValid) return -92;
    if (parser.ansKind != 2) return -93;
    int rc = FillShape(shape, ShapeRules::Simple);
    if (rc == 0) {
        shape.circ3dR = parser.circ3d.right;
        shape.circ3dL = parser.circ3d.left;
    }
    return rc;
}

int INDOOMA::GetShape(ShapeRecord& shape) { return FillShape(shape, ShapeRules::Simple); }

}  // namespace ondex
