// The composition root of the driver: every tracer type with its capability
// record, every output type and import format with the class that serves it,
// and the platform services the control uses. Adding a tracer type is one
// record here; a new protocol adds its family and its own folder.
#include "catalog.h"

#include <initializer_list>
#include <vector>

#include "links/connection.h"
#include "links/device_link.h"
#include "links/discovery.h"
#include "links/tracer_links.h"
// Driver, builder and importer classes, one include per class family.
#include "devices/common/hex_record_import.h"
#include "devices/excelon/huvitz_excelon.h"
#include "devices/fd80/fd80_trc.h"
#include "devices/gt1000/gt1000.h"
#include "devices/nidek/nidek_record.h"
#include "devices/nidek/nidek_trc.h"
#include "devices/weco/weco_record.h"
#include "devices/weco/weco_trc.h"
#include "devices/x92/ess_x92.h"
#include "oma/oma_factory.h"
#include "output/v1024.h"
#include "output/vnidek.h"
#include "output/voma.h"
#include "output/vphimo1.h"
#include "output/vweco.h"

namespace ondex {

namespace {

// One family per driver class: what a protocol folder adds.
const DriverFamily kNidekTrc{"NidekTrc", "Nidek", MakeDriver<devices::NidekTrc>};
const DriverFamily kNidekLAN{"NidekLAN", "Nidek LAN", MakeDriver<devices::NidekLAN>};
const DriverFamily kEssX92{"EssX92", "X92", MakeDriver<devices::EssX92>};
const DriverFamily kWecoTrc{"WecoTrc", "Weco", MakeDriver<devices::WecoTrc>};
const DriverFamily kGT1000{"GT1000", "GT1000", MakeDriver<devices::GT1000>};
const DriverFamily kFD80Trc{"FD80Trc", "FD80", MakeDriver<devices::FD80Trc>};
const DriverFamily kExcelon{"Huvitz_Excelon", "Excelon", MakeDriver<devices::Huvitz_Excelon>};
const DriverFamily kGENOMA{"GENOMA", "OMA", MakeOma<GENOMA>};
const DriverFamily kPhiOMA{"PhiOMA", "OMA", MakeOma<PhiOMA>};
const DriverFamily kINDOOMA{"INDOOMA", "OMA", MakeOma<INDOOMA>};
const DriverFamily kETess{"eTess", "OMA", MakeOma<eTess>};
const DriverFamily kWECOTRC3{"WECOTRC3", "OMA", MakeOma<WECOTRC3>};
const DriverFamily kFR50{"FR50", "OMA", MakeOma<FR50>};
const DriverFamily kBriotSFN2{"BriotSFN2", "OMA", MakeOma<BriotSFN2>};
const DriverFamily kGT3000OMA{"GT3000OMA", "OMA", MakeOma<GT3000OMA>};
const DriverFamily kGT5000OMA{"GT5000OMA", "OMA", MakeOma<GT5000OMA>};
const DriverFamily kBriotSrv{"BriotSrv", "OMA", MakeOma<BriotSrv>};

constexpr unsigned kTcp = kTcpActiveLink | kTcpPassiveLink;
constexpr unsigned kOmaLinks = kSerialLink | kTcp;
// The port settings a serial tracer starts with, as a new client installation
// shows them: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
constexpr LineSettings kSerialLine{.rate = 9600, .charLength = 8};
constexpr unsigned kSim = kSimulatorTested;
constexpr unsigned kSimAndSession = kSimulatorTested | kSessionTested;
constexpr char k217[] = "Ondex_217.ocx";
constexpr char k250[] = "Ondex_250.ocx";

// Every tracer type, in ascending number: the one place for what is known
// about it. Adding a type is one record here (and a family, if it is new).
// clang-format off
const TracerCapability kTracerTypes[] = {
    {.number = 10, .name = "Nidek (Nidek mode)", .family = &kNidekTrc, .links = kSerialLink, .line = kSerialLine,
     .tested = kSimAndSession, .oma = {"LT-900", "LT-900", "NDK"}, .model = {true, "Nidek LT900", k217}},
    {.number = 11, .name = "Nidek (OMA Mode)", .family = &kPhiOMA, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSimAndSession, .oma = {"LT-900", "LT-900", "NDK"}, .model = {true, "Nidek LT900", k217}},
    {.number = 12, .name = "Nidek (OMA mode, type 12)", .family = &kPhiOMA, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSim, .oma = {"LT-900", "LT-900", "NDK"}},
    {.number = 13, .name = "Generic OMA (type 13)", .family = &kGENOMA, .links = kOmaLinks, .line = kSerialLine,
     .options = kCrcOffByMarker, .tested = kSimAndSession},
    {.number = 14, .name = "Nidek LAN", .family = &kNidekLAN, .links = kTcp, .tested = kSimAndSession},
    {.number = 20, .name = "Indo (Nidek mode)", .family = &kNidekTrc, .links = kSerialLink, .line = kSerialLine,
     .options = kFlowCtrlZero, .tested = kSim, .oma = {"CMAX", "CMAX", "IND"}, .model = {true, "Indo NDK", k217}},
    {.number = 21, .name = "Indo (OMA mode)", .family = &kINDOOMA, .links = kOmaLinks, .line = kSerialLine,
     .options = kFlowCtrlZero, .tested = kSimAndSession, .omaImport = true, .oma = {"CMAX", "CMAX", "IND"},
     .model = {true, "Indo OMA", k217}},
    {.number = 31, .name = "Essilor PHI (OMA mode)", .family = &kPhiOMA, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSim, .omaImport = true, .oma = {"PHI", "PHI", "ESS"}, .model = {true, "Essilor PHI OMA", k217}},
    {.number = 32, .name = "Essilor PHI (X92 mode)", .family = &kEssX92, .links = kSerialLink, .line = kSerialLine,
     .tested = kSimAndSession, .oma = {"PHI", "PHI", "ESS"}, .model = {true, "Essilor PHI PCCOM", k217}},
    {.number = 33, .name = "Essilor Kappa (OMA mode)", .family = &kPhiOMA, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSim, .omaImport = true, .oma = {"KAPPA", "KAPPA", "ESS"}, .model = {true, "Essilor Kappa OMA", k217}},
    {.number = 34, .name = "Essilor Kappa (X92 mode)", .family = &kEssX92, .links = kSerialLink, .line = kSerialLine,
     .tested = kSim, .oma = {"KAPPA", "KAPPA", "ESS"}, .model = {true, "Essilor Kappa PCCOM", k217}},
    {.number = 36, .name = "Essilor eTess", .family = &kETess, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSimAndSession, .omaImport = true, .oma = {"TESS", "TESS", "ESS"}, .model = {true, "Essilor eTess", k217}},
    {.number = 37, .name = "Essilor Tess", .family = &kETess, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSim, .omaImport = true, .oma = {"TESS", "TESS", "ESS"}, .model = {true, "Essilor Tess", k217}},
    {.number = 38, .name = "Essilor Mr. Blue (OMA mode)", .family = &kETess, .links = kOmaLinks, .line = kSerialLine,
     .options = kDrillFormat, .tested = kSim, .omaImport = true, .oma = {"L14001", "L14001", "ESS"},
     .model = {true, "Unknown", "Ondex_360.ocx"}},
    {.number = 39, .name = "Essilor eTess (ASCII formats)", .family = &kETess, .links = kOmaLinks, .line = kSerialLine,
     .options = kAsciiFormats, .tested = kSim, .omaImport = true},
    {.number = 41, .name = "Hoya GT1000 (Hoya Mode)", .family = &kGT1000, .links = kSerialLink, .line = kSerialLine,
     .tested = kSimAndSession, .oma = {"GT3000V2.6", "GT3000V2.6", "HVC"}, .model = {true, "Hoya GT1000", k217}},
    {.number = 42, .name = "Hoya GT3000 (Hoya mode)", .family = &kGT1000, .links = kSerialLink, .line = kSerialLine,
     .tested = kSim, .oma = {"GT3000V2.6", "GT3000V2.6", "HVC"}, .model = {true, "Hoya GT3000", k217}},
    {.number = 43, .name = "Hoya GT3000 (OMA mode)", .family = &kGT3000OMA, .links = kSerialLink | kGt3UsbLink,
     .line = kSerialLine, .tested = kSimAndSession, .omaImport = true, .oma = {"GT3000V2.6", "GT3000V2.6", "HVC"},
     .model = {true, "Hoya GT3000 OMA", k217}},
    {.number = 44, .name = "Hoya UT1000 (OMA Mode)", .family = &kGT3000OMA, .links = kSerialLink | kGt3UsbLink,
     .line = kSerialLine, .tested = kSim, .omaImport = true, .oma = {"GT3000V2.6", "GT3000V2.6", "HVC"},
     .model = {true, "Hoya UT1000", k217}},
    {.number = 45, .name = "Hoya GT5000 (OMA Mode)", .family = &kGT5000OMA, .links = kSerialLink | kGt5UsbLink,
     .line = kSerialLine, .tested = kSimAndSession, .model = {true, "Hoya GT5000", k217}},
    {.number = 46, .name = "Hoya GT5000 (HOYA3 Mode)", .family = &kGT5000OMA, .links = kSerialLink | kGt5UsbLink,
     .line = kSerialLine, .options = kScrambledWire, .tested = kSimAndSession, .model = {true, "Hoya GT5000", k217}},
    {.number = 50, .name = "WECO (Weco/RSA mode)", .family = &kWecoTrc, .links = kSerialLink, .line = kSerialLine,
     .tested = kSimAndSession, .oma = {"TRACE2", "TRACE2", "WEC"}, .model = {true, "Weco 3DFT+", k217}},
    {.number = 51, .name = "WECO Trace III (OMA)", .family = &kWECOTRC3, .links = kOmaLinks, .line = kSerialLine,
     .options = kCrcOffByMarker, .tested = kSimAndSession, .omaImport = true, .oma = {"TRACE3", "TRACE3", "WEC"},
     .model = {true, "Weco 3DFT+", k217}},
    {.number = 52, .name = "WECO (RSC mode)", .family = &kNidekTrc, .links = kSerialLink, .line = kSerialLine,
     .tested = kSim, .oma = {"TRACE2", "TRACE2", "WEC"}, .model = {true, "Weco 3DFT+", k217}},
    {.number = 53, .name = "WECO (OMA mode)", .family = &kGENOMA, .links = kOmaLinks, .line = kSerialLine,
     .options = kCrcOffByMarker, .tested = kSim, .omaImport = true, .oma = {"TRACE3", "TRACE3", "WEC"},
     .model = {true, "Weco 3DFT+", k217}},
    {.number = 60, .name = "TopCon FR50 (OMA mode)", .family = &kFR50, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSimAndSession, .omaImport = true, .oma = {"FR50", "FR50", "TOP"}, .model = {true, "Topcon FR50", k217}},
    {.number = 71, .name = "Briot Scanform NET II (OMA mode)", .family = &kBriotSFN2, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSimAndSession, .omaImport = true, .oma = {"SCF6", "SCF6", "BRI"},
     .model = {true, "Briot ScanformNet II", k217}},
    {.number = 72, .name = "Briot Axcel blocker (OMA mode)", .family = &kWECOTRC3, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSimAndSession, .omaImport = true, .oma = {"AXCEL", "AXCEL", "BRI"}, .model = {true, "Unknown", k217}},
    {.number = 73, .name = "Briot Silver edger (OMA mode)", .family = &kWECOTRC3, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSim, .omaImport = true, .oma = {"SILVER", "SILVER", "BRI"}, .model = {true, "Unknown", k217}},
    {.number = 74, .name = "Briot Accura edger (OMA mode)", .family = &kWECOTRC3, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSim, .omaImport = true, .oma = {"ACCURA", "ACCURA", "BRI"}, .model = {true, "Unknown", k217}},
    {.number = 75, .name = "Briot Axcel (OMA/Server mode)", .family = &kBriotSrv, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSimAndSession, .omaImport = true, .oma = {"AXCEL", "AXCEL", "BRI"}, .model = {true, "Unknown", k217}},
    {.number = 76, .name = "Briot Silver egder (OMA/Server mode)", .family = &kBriotSrv, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSim, .omaImport = true, .oma = {"SILVER", "SILVER", "BRI"}, .model = {true, "Unknown", k217}},
    {.number = 77, .name = "Briot Accura edger (OMA/Server mode)", .family = &kBriotSrv, .links = kOmaLinks,
     .line = kSerialLine, .tested = kSim, .omaImport = true, .oma = {"ACCURA", "SCCURA", "BRI"}, .model = {true, "Unknown", k217}},
    {.number = 80, .name = "National Optronics 4T (OMA mode)", .family = &kGENOMA, .links = kOmaLinks,
     .line = kSerialLine, .options = kCrcOffByMarker, .tested = kSim, .omaImport = true, .oma = {"4T", "4T", "NOP"},
     .model = {true, "National Optronics 4T", k217}},
    {.number = 90, .name = "Takubomatic FD80", .family = &kFD80Trc, .links = kSerialLink, .line = kSerialLine,
     .tested = kSimAndSession, .oma = {"FD80", "FD80", "TAKU"}, .model = {true, "Takubomatic FD80", k217}},
    {.number = 95, .name = "Huvitz Excelon (Huvitz)", .family = &kExcelon, .links = kSerialLink, .line = kSerialLine,
     .tested = kSim, .oma = {"EXCELON", "EXCELON", "HUV"}, .model = {true, "Unknown", k250}},
    {.number = 96, .name = "Huvitz Excelon (OMA Mode)", .family = &kETess, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSim, .model = {true, "Unknown", k250}},
    {.number = 97, .name = "Huvitz Excelon (type 97)", .family = &kExcelon, .links = kSerialLink, .line = kSerialLine,
     .tested = kSimAndSession},
    {.number = 100, .name = "Generic OMA Tracer", .family = &kGENOMA, .links = kOmaLinks, .line = kSerialLine,
     .options = kCrcOffByMarker, .tested = kSim, .omaImport = true, .oma = {"OMA", "OMA", "?"}, .model = {true, "Unknown", k250}},
    {.number = 136, .name = "Essilor eTess (type 136)", .family = &kETess, .links = kOmaLinks, .line = kSerialLine,
     .tested = kSim},
    // No device: the shape comes from the stored file "test.oma".
    {.number = 999, .name = "ESSIBOX", .family = &kGENOMA, .options = kTestMode, .model = {true, "intern", ""}},
};
// clang-format on

using E = OutputEncoding;
const BuilderEntry kBuilders[] = {
    {.outputType = 10, .className = "VNidekTrc", .make = VNidekTrc::Make},
    {.outputType = 20, .className = "VNidekTrc", .make = VNidekTrc::Make},
    {.outputType = 52, .className = "VNidekTrc", .make = VNidekTrc::Make},
    {.outputType = 12, .className = "VNidekLANTrc", .make = VNidekLANTrc::Make},
    {.outputType = 35, .className = "VPhiMO1", .copyTracerType = true, .make = VPhiMO1::Make},
    {.outputType = 50, .className = "VWeco", .make = VWeco::Make},
    {.outputType = 100, .className = "VOma", .debugFile = "OndexOUT.bin", .debugBeforeEncode = true, .make = VOma::Make},
    {.outputType = 101,
     .className = "VOma",
     .encoding = E::Plain,
     .debugFile = "OndexOUT.bin",
     .debugBeforeEncode = true,
     .make = VOma::Make},
    {.outputType = 106, .className = "VOma", .debugFile = "OndexOUT.bin", .debugBeforeEncode = true, .make = VOma::Make},
    {.outputType = 1024, .className = "V1024", .debugFile = "Ondex1024.csv", .debugMinLevel = 3, .make = V1024::Make},
};

// The numbers of the records `pick` chooses, then `more`: the format types of
// an importer, read from the records so that a new type is one record.
template <typename Pick>
std::vector<int> TypesWhere(Pick pick, std::initializer_list<int> more = {}) {
    std::vector<int> out;
    for (const TracerCapability& t : kTracerTypes) {
        if (pick(t)) out.push_back(t.number);
    }
    out.insert(out.end(), more);
    return out;
}

// Texts as long as the data buffer holds in hex digits; the OMA reader keeps
// one byte of it for the FS a text may lack.
constexpr std::size_t kHexTextMax = 2 * static_cast<std::size_t>(kBufferSize);
const ImporterEntry kImporters[] = {
    {.formatTypes = TypesWhere([](const TracerCapability& t) { return t.family == &kNidekTrc; }),
     .className = "NidekTrc",
     .maxText = kHexTextMax,
     .import = devices::ImportHexAs<devices::NidekTrc, devices::CheckNidekRecord>},
    {.formatTypes = TypesWhere([](const TracerCapability& t) { return t.family == &kWecoTrc; }),
     .className = "WecoTrc",
     .maxText = kHexTextMax,
     .import = devices::ImportHexAs<devices::WecoTrc, devices::weco::CheckWecoRecord>},
    // Also the OMA output types 101 and 102, which are no tracer type.
    {.formatTypes = TypesWhere([](const TracerCapability& t) { return t.omaImport; }, {101, 102}),
     .className = "BufferOMA",
     .maxText = kHexTextMax - 2,
     .import = ImportBufferOMA},
};

const Catalog kProduct{kTracerTypes, kBuilders, kImporters, OpenDeviceLink, DiscoverTracers, CheckConnection};

// Installed when the library is loaded, so that every control, also one a
// test creates directly, finds the product's tables.
[[maybe_unused]] const bool kInstalled = (UseProductCatalog(), true);

}  // namespace

void UseProductCatalog() { InstallCatalog(kProduct); }

}  // namespace ondex
