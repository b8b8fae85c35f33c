#include "oma/oma_drivers.h"

#include <string>

namespace ondex {

namespace {

using V = AnswerValue;
using Crc = OmaSessionProfile::Crc;

constexpr char kStart[] = "Please press <START> on tracer.";
constexpr char kErrorInProt[] = "Error in OMA prot %d";
constexpr char kSyntaxErrorInProt[] = "Syntax error %d in OMA protokoll ...";
constexpr int kLongWait = 300;  // 30 s
constexpr int kShortWait = 10;  // 1 s

// Answers that every class shares.
constexpr AnswerRecord kIniOk[] = {{"ANS", V::Literal, "INI"}, {"STATUS", V::Literal, "0"}};
constexpr AnswerRecord kTrcJob[] = {{"ANS", V::Literal, "TRC"}, {"STATUS", V::Literal, "0"}, {"JOB", V::Job}};
constexpr AnswerRecord kReqJob[] = {{"ANS", V::Request}, {"STATUS", V::Literal, "0"}, {"JOB", V::Job}};

// GENOMA answers with the largest format and point count the tracer announced.
AnswerFormats AnnouncedFormats(const OMAParser& p, int) {
    AnswerFormats f;
    f.trace = std::to_string(p.maxTrcFormat) + ";" + std::to_string(p.maxTrcCount) + ";E;B";
    if (p.maxZCount > 0) f.z = std::to_string(p.maxZFormat) + ";" + std::to_string(p.maxZCount) + ";E;B";
    return f;
}

AnswerFormats ETessFormats(const OMAParser&, int tracerType) {
    AnswerFormats f;
    if (tracerType == 39) {
        f.trace = "1;800;E;B";
        f.z = "1;200;E;B";
    } else {
        f.trace = "4;800;E;B";
        f.z = "4;200;E;B";
    }
    if (tracerType == 38) f.drill = "C";
    return f;
}

constexpr AnswerRecord kGenIni[] = {{"ANS", V::Literal, "INI"}, {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},     {"TRCFMT", V::TraceFormat},
                                    {"ZFMT", V::ZFormat}};
constexpr AnswerRecord kGenJob[] = {{"ANS", V::Request},  {"STATUS", V::Literal, "0"}, {"JOB", V::Job},
                                    {"TRCFMT", V::TraceFormat}, {"ZFMT", V::ZFormat}};
const OmaSessionProfile kGenoma = {kStart, kLongWait, Crc::OffByMarker, false, true, false, true, -3, -3, 10,
                                   false, false, -30, false, -91, kErrorInProt, false, false, "GENOMA",
                                   kGenIni, kTrcJob, kIniOk, kGenJob, AnnouncedFormats};

constexpr AnswerRecord kBriotIni[] = {{"ANS", V::Literal, "INI"},         {"STATUS", V::Literal, "0"},
                                      {"DEF", V::DefNumbered},             {"TRCFMT", V::Literal, "3;512;E;B"},
                                      {"ZFMT", V::Literal, "3;512;E;B"}};
constexpr AnswerRecord kBriotJob[] = {{"ANS", V::Literal, "TRC"},         {"STATUS", V::Literal, "0"},
                                      {"JOB", V::Job},                     {"TRCFMT", V::Literal, "1;512;E;B"},
                                      {"ZFMT", V::Literal, "1;512;E;B"}};
const OmaSessionProfile kBriotSfn2 = {kStart, kLongWait, Crc::On, true, false, false, false, -3, -3, 10,
                                      true, false, -30, true, -99, kErrorInProt, false, false, "BriotSFN2",
                                      kBriotIni, kTrcJob, kIniOk, kBriotJob, nullptr};

constexpr AnswerRecord kFr50Ini[] = {{"ANS", V::Literal, "INI"},          {"STATUS", V::Literal, "0"},
                                     {"DEF", V::DefNumbered},              {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;250;E;B"}};
constexpr AnswerRecord kFr50Job[] = {{"ANS", V::Literal, "TRC"},          {"STATUS", V::Literal, "0"},
                                     {"JOB", V::Job},                      {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;250;E;B"}};
const OmaSessionProfile kFr50 = {"Please press <TRANS> on tracer.", kLongWait, Crc::On, true, false, false, false,
                                 -3, -3, 10, false, false, -30, false, -99, kErrorInProt, false, false, "FR50",
                                 kFr50Ini, kTrcJob, kIniOk, kFr50Job, nullptr};

constexpr AnswerRecord kGt3Ini[] = {{"ANS", V::Literal, "INI"},          {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},              {"TRCFMT", V::Literal, "3;1000;E;B"},
                                    {"ZFMT", V::Literal, "3;250;E;B"}};
constexpr AnswerRecord kGt3Job[] = {{"ANS", V::Literal, "TRC"},          {"STATUS", V::Literal, "0"},
                                    {"JOB", V::Job},                      {"TRCFMT", V::Literal, "3;1000;E;B"},
                                    {"ZFMT", V::Literal, "3;250;E;B"}};
const OmaSessionProfile kGt3000 = {kStart, kShortWait, Crc::On, true, false, false, false, -3, -3, 10,
                                   true, false, -30, false, -99, kErrorInProt, false, false, "GT3000OMA",
                                   kGt3Ini, kReqJob, kIniOk, kGt3Job, nullptr};

constexpr AnswerRecord kGt5Ini[] = {{"ANS", V::Literal, "INI"},         {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},             {"TRCFMT", V::Literal, "3;512;E;B"},
                                    {"ZFMT", V::Literal, "3;512;E;B"},   {"TIMEOUT", V::Literal, "30;30;6"}};
constexpr AnswerRecord kGt5Job[] = {{"ANS", V::Request},                {"STATUS", V::Literal, "0"},
                                    {"JOB", V::Job},                     {"TRCFMT", V::Literal, "1;512;E;B"},
                                    {"ZFMT", V::Literal, "1;512;E;B"}};
const OmaSessionProfile kGt5000 = {kStart, kShortWait, Crc::On, true, false, false, false, -3, -3, 10,
                                   true, false, -30, false, -99, kErrorInProt, false, false, "GT5000OMA",
                                   kGt5Ini, kReqJob, kIniOk, kGt5Job, nullptr};

constexpr AnswerRecord kIndoIni[] = {{"ANS", V::Literal, "INI"},          {"STATUS", V::Literal, "0"},
                                     {"DEF", V::DefNumbered},              {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;1000;E;B"}};
constexpr AnswerRecord kIndoJob[] = {{"ANS", V::Literal, "TRC"},          {"STATUS", V::Literal, "0"},
                                     {"JOB", V::Job},                      {"TRCFMT", V::Literal, "1;1000;E;B"},
                                     {"ZFMT", V::Literal, "1;1000;E;B"}};
const OmaSessionProfile kIndo = {kStart, kShortWait, Crc::Off, true, false, false, false, -3, -3, 10,
                                 false, false, -30, false, -99, kErrorInProt, false, false, "INDOOMA",
                                 kIndoIni, kTrcJob, kIniOk, kIndoJob, nullptr};

constexpr AnswerRecord kPhiIni[] = {{"ANS", V::Literal, "INI"},         {"STATUS", V::Literal, "0"},
                                    {"DEF", V::DefNumbered},             {"TRCFMT", V::Literal, "1;800;E;B"},
                                    {"ZFMT", V::Literal, "1;200;E;B"}};
constexpr AnswerRecord kPhiJob[] = {{"ANS", V::Literal, "TRC"},         {"STATUS", V::Literal, "0"},
                                    {"JOB", V::Job},                     {"TRCFMT", V::Literal, "1;800;E;B"},
                                    {"ZFMT", V::Literal, "1;200;E;B"}};
const OmaSessionProfile kPhi = {kStart, kShortWait, Crc::On, false, true, true, false, 3, -3, 10,
                                false, false, -30, false, -99, kErrorInProt, false, true, "PhiOMA",
                                kPhiIni, kTrcJob, kIniOk, kPhiJob, nullptr};

constexpr AnswerRecord kETessIni[] = {{"ANS", V::Literal, "INI"}, {"STATUS", V::Literal, "0"},
                                      {"DEF", V::DefNumbered},     {"TRCFMT", V::TraceFormat},
                                      {"ZFMT", V::ZFormat},        {"DRLFMT", V::DrillFormat}};
constexpr AnswerRecord kETessJob[] = {{"ANS", V::Request},  {"STATUS", V::Literal, "0"}, {"JOB", V::Job},
                                      {"TRCFMT", V::TraceFormat}, {"ZFMT", V::ZFormat}, {"DRLFMT", V::DrillFormat}};
const OmaSessionProfile kETess = {kStart, kShortWait, Crc::On, false, false, true, false, 3, -3, 10,
                                  true, true, -30, false, -99, kErrorInProt, true, false, "eTess",
                                  kETessIni, kReqJob, kIniOk, kETessJob, ETessFormats};

constexpr AnswerRecord kWecoIni[] = {{"ANS", V::Request},
                                     {"STATUS", V::Literal, "0"},
                                     {"TRCFMT", V::Literal, "3;512;E;B"},
                                     {"ZFMT", V::Literal, "3;512;E;B"}};
const OmaSessionProfile kWeco = {kStart, kShortWait, Crc::On, false, false, false, false, -3, -99, 11,
                                 true, false, -100, false, -99, kSyntaxErrorInProt, false, false, "WECOTRC3",
                                 kWecoIni, kReqJob, kIniOk, kReqJob, nullptr};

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
