#include "oma/oma_factory.h"

#include "oma/buffer_oma.h"

namespace ondex {

int ImportBufferOMA(const ImportContext& ctx, std::string_view ansiText, std::shared_ptr<TRACER>& holder) {
    ctx.control.FireTraceEvent(301, "Generate OMA Reader.");
    auto reader = std::make_shared<BufferOMA>(ctx.control);
    reader->debugLevel = ctx.debugLevel;
    holder = reader;
    return reader->ScanBuffer(ansiText);
}

}  // namespace ondex
