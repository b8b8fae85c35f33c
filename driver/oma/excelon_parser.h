#pragma once
#include <vector>

#include "oma/oma_parser.h"

namespace ondex {

// The label set of the Excelon dialect: outlines as radius and angle lists
// (angles in 1/10000 radian), circumference, frame curve and tilt in labels
// of its own, and the text parsed exactly as received.
class ExcelonParser : public OmaParserBase {
public:
    ExcelonParser();

    void Reset();

    bool rightSeen = false, leftSeen = false;  // marked by TRCFMT
    std::vector<int> anglesR, anglesL;
    int angleIndex = 0, anglesCount = 0;
    SidePair circ;  // P_R_CIR, P_L_CIR / 1000
    SidePair fcrv;  // P_R_FC, P_L_FC (BEVC the right one) / 1000
    SidePair angle3d;  // P_R_3D_ANGLE, P_L_3D_ANGLE / 20
    float fpd = 0;  // P_FPD
    float layout = 0;  // LAYOUT, kept once it is 1 or more
    int ftype = 0;  // FTYPE 1 to 5

protected:
    Action Lookup(std::string_view label) const override;
    void Interpret(Action action, OmaScanner& s) override;
    bool AppendsEnd() const override { return false; }
    void OnFormat(const FormatRecord& f) override;

private:
    void ReadRadii(OmaScanner& s);
    void ReadZ(OmaScanner& s);
    void ReadAngles(OmaScanner& s);
};

}  // namespace ondex
