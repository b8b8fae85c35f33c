#include "oma/oma_factory.h"

#include "core/files.h"
#include "oma/briot_srv.h"
#include "oma/buffer_oma.h"
#include "oma/oma_drivers.h"

namespace ondex {

namespace {
constexpr char kNoCrcMarker[] = "noCRC.txt";

template <typename T>
std::unique_ptr<TRACER> CrcOffByMarker() {
    auto driver = std::make_unique<T>();
    if (MarkerPresent(kNoCrcMarker)) driver->useCRC = false;
    return driver;
}
}  // namespace

std::unique_ptr<TRACER> MakeGENOMA() { return std::make_unique<GENOMA>(); }
std::unique_ptr<TRACER> MakeGENOMAMarkerCrc() { return CrcOffByMarker<GENOMA>(); }
std::unique_ptr<TRACER> MakeWECOTRC3MarkerCrc() { return CrcOffByMarker<WECOTRC3>(); }
std::unique_ptr<TRACER> MakeWECOTRC3() { return std::make_unique<WECOTRC3>(); }
std::unique_ptr<TRACER> MakePhiOMA() { return std::make_unique<PhiOMA>(); }
std::unique_ptr<TRACER> MakeINDOOMA() { return std::make_unique<INDOOMA>(); }
std::unique_ptr<TRACER> MakeETess() { return std::make_unique<eTess>(); }
std::unique_ptr<TRACER> MakeGT3000OMA() { return std::make_unique<GT3000OMA>(); }
std::unique_ptr<TRACER> MakeGT5000OMA() { return std::make_unique<GT5000OMA>(); }
std::unique_ptr<TRACER> MakeFR50() { return std::make_unique<FR50>(); }
std::unique_ptr<TRACER> MakeBriotSFN2() { return std::make_unique<BriotSFN2>(); }
std::unique_ptr<TRACER> MakeBriotSrv() { return std::make_unique<BriotSrv>(); }

std::shared_ptr<TRACER> CreateBufferOMA(const ImportContext& ctx) {
    ctx.control.FireTraceEvent(301, "Generate OMA Reader.");
    auto reader = std::make_shared<BufferOMA>(ctx.control);
    reader->debugLevel = ctx.debugLevel;
    return reader;
}

int ImportBufferOMA(TRACER& driver, const ImportContext&, std::string_view ansiText) {
    return static_cast<BufferOMA&>(driver).ScanBuffer(ansiText);
}

}  // namespace ondex
