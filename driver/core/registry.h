#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/link.h"
#include "core/tracer.h"
#include "core/tracer_capability.h"

namespace ondex {

class EventSink;

enum class OutputEncoding { Scrambled, Plain };

struct BuilderEntry {
    int outputType;
    const char* className;
    OutputEncoding encoding = OutputEncoding::Scrambled;
    const char* debugFile = nullptr;  // written to the state folder, or null
    int debugMinLevel = 0;  // the copy is written when the debug level is above this
    bool debugBeforeEncode = false;  // the copy (the builder's output) is written before (true) or after encoding
    bool copyTracerType = false;  // the builder gets the driver's tracerType before LoadShape
    // Constructs the builder, which reports its creation event through `control`.
    std::unique_ptr<TRACER> (*make)(EventSink& control, int outputType) = nullptr;
};

struct ImportContext {
    EventSink& control;
    int debugLevel;
    int formatType;
};

struct ImporterEntry {
    std::vector<int> formatTypes;
    const char* className;
    // Longest text (in 8-bit characters) the importer can take: SetData
    // refuses a longer one before converting it.
    std::size_t maxText;
    // Creates the importing driver, configured as the control hands it over,
    // stores it in `holder` (the control's current driver) and imports 8-bit
    // text into it; the result is SetData's.
    int (*import)(const ImportContext& ctx, std::string_view ansiText, std::shared_ptr<TRACER>& holder);
};

// Everything the control looks up by number, and the platform services it
// uses, as the composition root (catalog.cpp) assembles them. The control
// never names a device family, a protocol or a link itself.
struct Catalog {
    std::span<const TracerCapability> tracerTypes;  // in ascending number
    std::span<const BuilderEntry> builders;
    std::span<const ImporterEntry> importers;
    // Opens the real link the settings name (serial, TCP, USB); throws the link's error.
    std::unique_ptr<Link> (*openDeviceLink)(const LinkParams& params) = nullptr;
    // Listens for tracer announcements and lists them (GetIPTracers).
    std::string (*discoverTracers)(EventSink& control) = nullptr;
    // Whether a host's connection text names a link openDeviceLink opens;
    // when not, `error` says why in a short English phrase.
    bool (*checkConnection)(std::string_view text, std::string* error) = nullptr;
};

// Installs the process-wide catalog (the composition root does this once,
// before any control is created); an empty catalog is used until then.
void InstallCatalog(const Catalog& catalog);
const Catalog& InstalledCatalog();

// The record of a tracer type; null for a type this build does not serve.
const TracerCapability* FindTracerType(int tracerType);
// Whether the record of the type asks for the option (false without a record).
bool TracerTypeHas(int tracerType, TracerOption option);
const BuilderEntry* FindBuilder(int outputType);
const ImporterEntry* FindImporter(int formatType);

}  // namespace ondex

namespace ondex {

// Test hook: when set, consulted before the driver table; a null result falls
// through to the table. Returns the previous hook.
using DriverOverride = std::unique_ptr<TRACER> (*)(int tracerType);
DriverOverride SetDriverOverride(DriverOverride hook);
DriverOverride CurrentDriverOverride();

}  // namespace ondex
