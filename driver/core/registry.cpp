#include "core/registry.h"

#include <algorithm>
#include <atomic>

namespace ondex {

namespace {
const Catalog kEmptyCatalog{};
std::atomic<const Catalog*> g_catalog{&kEmptyCatalog};
}  // namespace

void InstallCatalog(const Catalog& catalog) { g_catalog = &catalog; }
const Catalog& InstalledCatalog() { return *g_catalog.load(); }

namespace {
template <typename Entry, typename Pred>
const Entry* FindIn(std::span<const Entry> table, Pred pred) {
    auto it = std::find_if(table.begin(), table.end(), pred);
    return it == table.end() ? nullptr : &*it;
}
bool Has(const std::vector<int>& types, int t) { return std::find(types.begin(), types.end(), t) != types.end(); }
}  // namespace

const TracerCapability* FindTracerType(int tracerType) {
    return FindIn(InstalledCatalog().tracerTypes, [&](const TracerCapability& e) { return e.number == tracerType; });
}
bool TracerTypeHas(int tracerType, TracerOption option) {
    const TracerCapability* type = FindTracerType(tracerType);
    return type && type->Has(option);
}
const BuilderEntry* FindBuilder(int outputType) {
    return FindIn(InstalledCatalog().builders, [&](const BuilderEntry& e) { return e.outputType == outputType; });
}
const ImporterEntry* FindImporter(int formatType) {
    return FindIn(InstalledCatalog().importers, [&](const ImporterEntry& e) { return Has(e.formatTypes, formatType); });
}

}  // namespace ondex

namespace ondex {
namespace {
std::atomic<DriverOverride> g_override{nullptr};
}
DriverOverride SetDriverOverride(DriverOverride hook) { return g_override.exchange(hook); }
DriverOverride CurrentDriverOverride() { return g_override.load(); }
}  // namespace ondex
