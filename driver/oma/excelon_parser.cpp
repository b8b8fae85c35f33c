#include "oma/excelon_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "oma/label_table.h"
#include "oma/oma_scanner.h"

namespace ondex {

namespace {
constexpr int kFullCircle = 62832;  // 2 pi in 1/10000 radian
}

ExcelonParser::ExcelonParser() : anglesR(kOmaMaxPoints), anglesL(kOmaMaxPoints) {
    markEmptyJob_ = false;
    Reset();
}

void ExcelonParser::Reset() {
    ResetCommon();
    rightSeen = leftSeen = false;
    std::fill(anglesR.begin(), anglesR.end(), 0);
    std::fill(anglesL.begin(), anglesL.end(), 0);
    angleIndex = anglesCount = 0;
    circ = {};
    fcrv = {};
    angle3d = {};
    fpd = 0;
    layout = 0;
    ftype = 0;
}

OmaParserBase::Action ExcelonParser::Lookup(std::string_view label) const {
    static const LabelTable<Action> table = [] {
        LabelTable<Action> t;
        const std::pair<std::string_view, Action> interpreted[] = {
            {"REQ", kReq},     {"ANS", kAns},       {"DEF", kDef},           {"DEV", kDev},
            {"JOB", kJob},     {"VEN", kVen},       {"MODEL", kModel},       {"OMAV", kOmav},
            {"MNAME", kMname}, {"MID", kMid},       {"TRCFMT", kTrcfmt},     {"ZFMT", kZfmt},
            {"R", kR},         {"Z", kZ},           {"A", kAngles},          {"HBOX", kHbox},
            {"VBOX", kVbox},   {"BEVC", kBevc},     {"P_R_CIR", kPRCir},     {"P_L_CIR", kPLCir},
            {"P_R_FC", kPRFc}, {"P_L_FC", kPLFc},   {"P_R_3D_ANGLE", kPR3d}, {"P_L_3D_ANGLE", kPL3d},
            {"P_FPD", kPFpd},  {"LAYOUT", kLayout}, {"FTYPE", kFtype},
        };
        // Labels of the tracer set that this dialect does not know.
        const std::string_view dropped[] = {"CIRC", "CIRC3D", "DBL", "DRILL", "DRILLE", "FCRV", "FTYP", "ZTILT"};
        for (auto [name, action] : interpreted) t.Add(name, action);
        for (std::string_view name : dropped) t.Add(name, kUnknown);
        return t;
    }();
    Action a = static_cast<Action>(table.Find(label, kUnknown));
    if (a == kUnknown && OMAParser::IsKnownLabel(label)) return kNoEffect;
    return a;
}

void ExcelonParser::OnFormat(const FormatRecord& f) {
    if (f.kind != 1) return;
    angleIndex = 0;
    if (f.side == 1 || f.side == 3) rightSeen = true;
    if (f.side == 2) leftSeen = true;
}

void ExcelonParser::Interpret(Action action, OmaScanner& s) {
    switch (action) {
        case kR:
            ReadRadii(s);
            break;
        case kZ:
            ReadZ(s);
            break;
        case kAngles:
            ReadAngles(s);
            break;
        case kHbox:
        case kVbox:
            ReadBox(s, action == kHbox ? hbox : vbox, false);
            break;
        case kPRCir:
            circ.right = s.ReadFloat() / 1000;
            break;
        case kPLCir:
            circ.left = s.ReadFloat() / 1000;
            break;
        case kPRFc:
        case kBevc:
            fcrv.right = s.ReadFloat() / 1000;
            break;
        case kPLFc:
            fcrv.left = s.ReadFloat() / 1000;
            break;
        case kPR3d:
            angle3d.right = s.ReadFloat() / 20;
            break;
        case kPL3d:
            angle3d.left = s.ReadFloat() / 20;
            break;
        case kPFpd:
            fpd = s.ReadFloat();
            break;
        case kLayout: {
            float v = s.ReadFloat();
            if (layout < 1) layout = v;
            break;
        }
        case kFtype: {
            std::string_view w = s.ReadWord();
            if (!w.empty() && w[0] >= '1' && w[0] <= '5') ftype = w[0] - '0';
            break;
        }
        default:
            s.SkipLine();
            break;
    }
}

void ExcelonParser::ReadRadii(OmaScanner& s) {
    const FormatRecord* f = currentFormat();
    if (!f || (side != 0 && side != 1)) {
        s.SkipLine();
        return;
    }
    std::vector<int>& values = side == 0 ? radiiR : radiiL;
    if (f->format == 1) {
        ReadAscii(s, values, radiusIndex, radiiCount, true, true);
        return;
    }
    if (f->format != 5 || radiusIndex >= kOmaMaxPoints) {
        s.SkipLine();
        return;
    }
    // Differential: small values are steps down from the previous radius.
    Reach(values, radiusIndex);
    int prev = radiusIndex > 0 ? values[static_cast<std::size_t>(radiusIndex - 1)] : 0;
    do {
        int v = s.ReadInt();
        long long step = static_cast<long long>(prev) - v;
        int r = (v > 4999 || v < -4999) ? v : static_cast<int>(std::clamp<long long>(step, INT32_MIN, INT32_MAX));
        if (radiusIndex < kOmaMaxPoints) Store(values, radiusIndex++, r);
        prev = r;
    } while (s.Accept(';'));
    radiiCount = radiusIndex;
}

void ExcelonParser::ReadZ(OmaScanner& s) {
    const FormatRecord* f = currentFormat();
    if (!f || (side != 0 && side != 1)) {
        s.SkipLine();
        return;
    }
    std::vector<int>& values = side == 0 ? zValuesR : zValuesL;
    if (f->format == 1) {
        ReadAscii(s, values, zIndex, zValuesCount, true, false);
        return;
    }
    const int n = f->count;
    if (f->format != 2 || n < 0 || n > kOmaMaxPoints) {
        s.SkipLine();
        return;
    }
    std::uint8_t bytes[2 * kOmaMaxPoints];
    bool complete = false;
    int got = ReadBinary(s, bytes, 2 * n, complete);
    if (got < 0 || !complete) return;
    Reach(values, n);
    for (int p = 0; p < n; ++p) values[static_cast<std::size_t>(p)] = bytes[2 * p] + 256 * bytes[2 * p + 1];
    zValuesCount = zIndex = n;
}

void ExcelonParser::ReadAngles(OmaScanner& s) {
    const FormatRecord* f = currentFormat();
    if (!f || f->format != 5 || (side != 0 && side != 1) || angleIndex >= kOmaMaxPoints) {
        s.SkipLine();
        return;
    }
    std::vector<int>& values = side == 0 ? anglesR : anglesL;
    bool first = true;
    int prev = 0;
    do {
        int v = s.ReadInt();
        long long a = first ? v : static_cast<long long>(prev) - v;
        if (a >= kFullCircle + 1) a -= kFullCircle;
        int stored = static_cast<int>(std::clamp<long long>(a, INT32_MIN, INT32_MAX));
        if (angleIndex < kOmaMaxPoints) values[angleIndex++] = stored;
        prev = stored;
        first = false;
    } while (s.Accept(';'));
    anglesCount = angleIndex;
}

}  // namespace ondex
