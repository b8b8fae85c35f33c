// The composition root of the driver: every tracer type, output type and
// import format with the class that serves it, and the platform services the
// control uses. Adding a driver is one row here plus its own folder.
#include "catalog.h"

#include "links/device_link.h"
#include "links/discovery.h"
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

const DriverEntry kDrivers[] = {
    {{10, 52}, "NidekTrc", DriverExtra::None, Make<devices::NidekTrc>},
    {{11, 12, 31, 33}, "PhiOMA", DriverExtra::None, Make<PhiOMA>},
    {{13, 53, 80, 100}, "GENOMA", DriverExtra::None, MakeCrcOffByMarker<GENOMA>},
    {{14}, "NidekLAN", DriverExtra::None, Make<devices::NidekLAN>},
    {{20}, "NidekTrc", DriverExtra::FlowCtrlZero, Make<devices::NidekTrc>},
    {{21}, "INDOOMA", DriverExtra::FlowCtrlZero, Make<INDOOMA>},
    {{32, 34}, "EssX92", DriverExtra::None, Make<devices::EssX92>},
    {{36, 37, 38, 39, 96, 136}, "eTess", DriverExtra::None, Make<eTess>},
    {{41, 42}, "GT1000", DriverExtra::None, Make<devices::GT1000>},
    {{43, 44}, "GT3000OMA", DriverExtra::None, Make<GT3000OMA>},
    {{45, 46}, "GT5000OMA", DriverExtra::None, Make<GT5000OMA>},
    {{50}, "WecoTrc", DriverExtra::None, Make<devices::WecoTrc>},
    {{51}, "WECOTRC3", DriverExtra::None, MakeCrcOffByMarker<WECOTRC3>},
    {{60}, "FR50", DriverExtra::None, Make<FR50>},
    {{71}, "BriotSFN2", DriverExtra::None, Make<BriotSFN2>},
    {{72, 73, 74}, "WECOTRC3", DriverExtra::None, Make<WECOTRC3>},
    {{75, 76, 77}, "BriotSrv", DriverExtra::None, Make<BriotSrv>},
    {{90}, "FD80Trc", DriverExtra::None, Make<devices::FD80Trc>},
    {{95, 97}, "Huvitz_Excelon", DriverExtra::None, Make<devices::Huvitz_Excelon>},
    {{999}, "GENOMA", DriverExtra::TestMode, Make<GENOMA>},
};

using E = OutputEncoding;
const BuilderEntry kBuilders[] = {
    {10, "VNidekTrc", E::Scrambled, nullptr, 0, false, false, VNidekTrc::Make},
    {20, "VNidekTrc", E::Scrambled, nullptr, 0, false, false, VNidekTrc::Make},
    {52, "VNidekTrc", E::Scrambled, nullptr, 0, false, false, VNidekTrc::Make},
    {12, "VNidekLANTrc", E::Scrambled, nullptr, 0, false, false, VNidekLANTrc::Make},
    {35, "VPhiMO1", E::Scrambled, nullptr, 0, false, true, VPhiMO1::Make},
    {50, "VWeco", E::Scrambled, nullptr, 0, false, false, VWeco::Make},
    {100, "VOma", E::Scrambled, "OndexOUT.bin", 0, true, false, VOma::Make},
    {101, "VOma", E::Plain, "OndexOUT.bin", 0, true, false, VOma::Make},
    {106, "VOma", E::Scrambled, "OndexOUT.bin", 0, true, false, VOma::Make},
    {1024, "V1024", E::Scrambled, "Ondex1024.csv", 3, false, false, V1024::Make},
};

// Texts as long as the data buffer holds in hex digits; the OMA reader keeps
// one byte of it for the FS a text may lack.
constexpr std::size_t kHexTextMax = 2 * static_cast<std::size_t>(kBufferSize);
const ImporterEntry kImporters[] = {
    {{10, 20, 52}, "NidekTrc", kHexTextMax, devices::ImportHexAs<devices::NidekTrc, devices::CheckNidekRecord>},
    {{50}, "WecoTrc", kHexTextMax, devices::ImportHexAs<devices::WecoTrc, devices::weco::CheckWecoRecord>},
    {{21, 31, 33, 36, 37, 38, 39, 43, 44, 51, 53, 60, 71, 72, 73, 74, 75, 76, 77, 80, 100, 101, 102}, "BufferOMA",
     kHexTextMax - 2, ImportBufferOMA},
};


const Catalog kProduct{kDrivers, kBuilders, kImporters, OpenDeviceLink, DiscoverTracers};

// Installed when the library is loaded, so that every control, also one a
// test creates directly, finds the product's tables.
[[maybe_unused]] const bool kInstalled = (UseProductCatalog(), true);

}  // namespace

void UseProductCatalog() { InstallCatalog(kProduct); }

}  // namespace ondex
