#include "oma/oma_factory.h"

#include "oma/buffer_oma.h"
#include "ondex_events.h"

namespace ondex {

int ImportBufferOMA(const ImportContext& ctx, std::string_view ansiText, std::shared_ptr<TRACER>& holder) {
    ctx.control.FireTraceEvent(ONDEX_EVENT_OMA_READER, "Generate OMA Reader.");
    auto reader = std::make_shared<BufferOMA>(ctx.control);
    reader->debugLevel = ctx.debugLevel;
    // A text that fails keeps nothing: the control's shape stays as it was.
    const int result = reader->ScanBuffer(ansiText);
    if (result == 0) holder = reader;
    return result;
}

}  // namespace ondex
