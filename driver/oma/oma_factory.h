#pragma once
// Make functions of the OMA rows of the driver and importer tables.
#include <memory>
#include <string_view>

#include "core/registry.h"
#include "core/tracer.h"

namespace ondex {

std::unique_ptr<TRACER> MakeGENOMA();
// GENOMA and WECOTRC3 rows whose CRC goes off when "noCRC.txt" exists.
std::unique_ptr<TRACER> MakeGENOMAMarkerCrc();
std::unique_ptr<TRACER> MakeWECOTRC3MarkerCrc();
std::unique_ptr<TRACER> MakeWECOTRC3();
std::unique_ptr<TRACER> MakePhiOMA();
std::unique_ptr<TRACER> MakeINDOOMA();
std::unique_ptr<TRACER> MakeETess();
std::unique_ptr<TRACER> MakeGT3000OMA();
std::unique_ptr<TRACER> MakeGT5000OMA();
std::unique_ptr<TRACER> MakeFR50();
std::unique_ptr<TRACER> MakeBriotSFN2();
std::unique_ptr<TRACER> MakeBriotSrv();

// SetData for the OMA format types: 301 "Generate OMA Reader.", then the
// reader, which reports 302; the import scans the hex text.
std::shared_ptr<TRACER> CreateBufferOMA(const ImportContext& ctx);
int ImportBufferOMA(TRACER& driver, const ImportContext& ctx, std::string_view ansiText);

}  // namespace ondex
