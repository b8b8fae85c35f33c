#pragma once
// Make functions of the vendor rows of the driver and importer tables.
#include <memory>
#include <string_view>

#include "core/registry.h"
#include "core/tracer.h"

namespace ondex::devices {

std::unique_ptr<TRACER> MakeNidekTrc();
std::unique_ptr<TRACER> MakeNidekLAN();
std::unique_ptr<TRACER> MakeEssX92();
std::unique_ptr<TRACER> MakeWecoTrc();
std::unique_ptr<TRACER> MakeGT1000();
std::unique_ptr<TRACER> MakeFD80Trc();
std::unique_ptr<TRACER> MakeHuvitzExcelon();

std::shared_ptr<TRACER> CreateNidekImporter(const ImportContext& ctx);
std::shared_ptr<TRACER> CreateWecoImporter(const ImportContext& ctx);
int ImportHex(TRACER& driver, const ImportContext& ctx, std::string_view ansiText);

}  // namespace ondex::devices
