#include "core/tracer_models.h"

namespace lumetra {
namespace {

const TracerRecord kModels[] = {
    {10, "Nidek (Nidek mode)", "Nidek LT900", true, "Ondex_217.ocx"},
    {11, "Nidek (OMA Mode)", "Nidek LT900", true, "Ondex_217.ocx"},
    {20, "Indo (Nidek mode)", "Indo NDK", true, "Ondex_217.ocx"},
    {21, "Indo (OMA mode)", "Indo OMA", true, "Ondex_217.ocx"},
    {31, "Essilor PHI (OMA mode)", "Essilor PHI OMA", true, "Ondex_217.ocx"},
    {32, "Essilor PHI (X92 mode)", "Essilor PHI PCCOM", true, "Ondex_217.ocx"},
    {33, "Essilor Kappa (OMA mode)", "Essilor Kappa OMA", true, "Ondex_217.ocx"},
    {34, "Essilor Kappa (X92 mode)", "Essilor Kappa PCCOM", true, "Ondex_217.ocx"},
    {36, "Essilor eTess", "Essilor eTess", true, "Ondex_217.ocx"},
    {37, "Essilor Tess", "Essilor Tess", true, "Ondex_217.ocx"},
    {38, "Essilor Mr. Blue (OMA mode)", "Unknown", true, "Ondex_360.ocx"},
    {41, "Hoya GT1000 (Hoya Mode)", "Hoya GT1000", true, "Ondex_217.ocx"},
    {42, "Hoya GT3000 (Hoya mode)", "Hoya GT3000", true, "Ondex_217.ocx"},
    {43, "Hoya GT3000 (OMA mode)", "Hoya GT3000 OMA", true, "Ondex_217.ocx"},
    {44, "Hoya UT1000 (OMA Mode)", "Hoya UT1000", true, "Ondex_217.ocx"},
    {45, "Hoya GT5000 (OMA Mode)", "Hoya GT5000", true, "Ondex_217.ocx"},
    {46, "Hoya GT5000 (HOYA3 Mode)", "Hoya GT5000", true, "Ondex_217.ocx"},
    {50, "WECO (Weco/RSA mode)", "Weco 3DFT+", true, "Ondex_217.ocx"},
    {51, "WECO Trace III (OMA)", "Weco 3DFT+", true, "Ondex_217.ocx"},
    {52, "WECO (RSC mode)", "Weco 3DFT+", true, "Ondex_217.ocx"},
    {53, "WECO (OMA mode)", "Weco 3DFT+", true, "Ondex_217.ocx"},
    {60, "TopCon FR50 (OMA mode)", "Topcon FR50", true, "Ondex_217.ocx"},
    {71, "Briot Scanform NET II (OMA mode)", "Briot ScanformNet II", true, "Ondex_217.ocx"},
    {72, "Briot Axcel blocker (OMA mode)", "Unknown", true, "Ondex_217.ocx"},
    {73, "Briot Silver edger (OMA mode)", "Unknown", true, "Ondex_217.ocx"},
    {74, "Briot Accura edger (OMA mode)", "Unknown", true, "Ondex_217.ocx"},
    {75, "Briot Axcel (OMA/Server mode)", "Unknown", true, "Ondex_217.ocx"},
    {76, "Briot Silver egder (OMA/Server mode)", "Unknown", true, "Ondex_217.ocx"},
    {77, "Briot Accura edger (OMA/Server mode)", "Unknown", true, "Ondex_217.ocx"},
    {80, "National Optronics 4T (OMA mode)", "National Optronics 4T", true, "Ondex_217.ocx"},
    {90, "Takubomatic FD80", "Takubomatic FD80", true, "Ondex_217.ocx"},
    {95, "Huvitz Excelon (Huvitz)", "Unknown", true, "Ondex_250.ocx"},
    {96, "Huvitz Excelon (OMA Mode)", "Unknown", true, "Ondex_250.ocx"},
    {100, "Generic OMA Tracer", "Unknown", true, "Ondex_250.ocx"},
    {999, "ESSIBOX", "intern", true, ""},
};

}  // namespace

TracerModels::TracerModels() {
    std::size_t n = 1;
    for (const TracerRecord& row : kModels) slots_[n++] = row;
}

int TracerModels::numberForName(const std::string& name) const {
    int number = 0;
    for (int n = 1; n <= kSlots; ++n) {
        if (slot(n).tracerNameOndex == name) number = slot(n).tracerNr;
    }
    return number;
}

std::optional<std::string> TracerModels::nameForNumber(int tracerNr) const {
    std::optional<std::string> name;
    for (int n = 1; n <= kSlots; ++n) {
        if (slot(n).tracerNr == tracerNr) name = slot(n).tracerNameOndex;
    }
    return name;
}

}  // namespace lumetra
