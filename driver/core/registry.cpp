#include "core/registry.h"

#include <algorithm>
#include <atomic>

// Driver, builder and importer classes, one include per class family.
#include "devices/device_factory.h"
#include "oma/oma_factory.h"
#include "output/v1024.h"
#include "output/vnidek.h"
#include "output/voma.h"
#include "output/vphimo1.h"
#include "output/vweco.h"

namespace ondex {

const std::vector<DriverEntry>& DriverTable() {
    static const std::vector<DriverEntry> table = {
        {{10, 52}, "NidekTrc", DriverExtra::None, devices::MakeNidekTrc},
        {{11, 12, 31, 33}, "PhiOMA", DriverExtra::None, MakePhiOMA},
        {{13, 53, 80, 100}, "GENOMA", DriverExtra::CrcOffWithMarker, MakeGENOMAMarkerCrc},
        {{14}, "NidekLAN", DriverExtra::None, devices::MakeNidekLAN},
        {{20}, "NidekTrc", DriverExtra::FlowCtrlZero, devices::MakeNidekTrc},
        {{21}, "INDOOMA", DriverExtra::FlowCtrlZero, MakeINDOOMA},
        {{32, 34}, "EssX92", DriverExtra::None, devices::MakeEssX92},
        {{36, 37, 38, 39, 96, 136}, "eTess", DriverExtra::None, MakeETess},
        {{41, 42}, "GT1000", DriverExtra::None, devices::MakeGT1000},
        {{43, 44}, "GT3000OMA", DriverExtra::None, MakeGT3000OMA},
        {{45, 46}, "GT5000OMA", DriverExtra::None, MakeGT5000OMA},
        {{50}, "WecoTrc", DriverExtra::None, devices::MakeWecoTrc},
        {{51}, "WECOTRC3", DriverExtra::CrcOffWithMarker, MakeWECOTRC3MarkerCrc},
        {{60}, "FR50", DriverExtra::None, MakeFR50},
        {{71}, "BriotSFN2", DriverExtra::None, MakeBriotSFN2},
        {{72, 73, 74}, "WECOTRC3", DriverExtra::None, MakeWECOTRC3},
        {{75, 76, 77}, "BriotSrv", DriverExtra::None, MakeBriotSrv},
        {{90}, "FD80Trc", DriverExtra::None, devices::MakeFD80Trc},
        {{95, 97}, "Huvitz_Excelon", DriverExtra::None, devices::MakeHuvitzExcelon},
        {{999}, "GENOMA", DriverExtra::TestMode, MakeGENOMA},
    };
    return table;
}

const std::vector<BuilderEntry>& BuilderTable() {
    using E = OutputEncoding;
    static const std::vector<BuilderEntry> table = {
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
    return table;
}

const std::vector<ImporterEntry>& ImporterTable() {
    static const std::vector<ImporterEntry> table = {
        {{10, 20, 52}, "NidekTrc", devices::CreateNidekImporter, devices::ImportHex},
        {{50}, "WecoTrc", devices::CreateWecoImporter, devices::ImportHex},
        {{21, 31, 33, 36, 37, 38, 39, 43, 44, 51, 53, 60, 71, 72, 73, 74, 75, 76, 77, 80, 100, 101, 102},
         "BufferOMA",
         CreateBufferOMA,
         ImportBufferOMA},
    };
    return table;
}

namespace {
template <typename Entry, typename Pred>
const Entry* FindIn(const std::vector<Entry>& table, Pred pred) {
    auto it = std::find_if(table.begin(), table.end(), pred);
    return it == table.end() ? nullptr : &*it;
}
bool Has(const std::vector<int>& types, int t) { return std::find(types.begin(), types.end(), t) != types.end(); }
}  // namespace

const DriverEntry* FindDriver(int tracerType) {
    return FindIn(DriverTable(), [&](const DriverEntry& e) { return Has(e.tracerTypes, tracerType); });
}
const BuilderEntry* FindBuilder(int outputType) {
    return FindIn(BuilderTable(), [&](const BuilderEntry& e) { return e.outputType == outputType; });
}
const ImporterEntry* FindImporter(int formatType) {
    return FindIn(ImporterTable(), [&](const ImporterEntry& e) { return Has(e.formatTypes, formatType); });
}

}  // namespace ondex

namespace ondex {
namespace {
std::atomic<DriverOverride> g_override{nullptr};
}
DriverOverride SetDriverOverride(DriverOverride hook) { return g_override.exchange(hook); }
DriverOverride CurrentDriverOverride() { return g_override.load(); }
}  // namespace ondex
