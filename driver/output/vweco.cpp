#include "output/vweco.h"

namespace ondex {

VWeco::VWeco(EventSink& control) : VirtualTracer(control, "Create virtual Weco tracer ...") {}

std::unique_ptr<TRACER> VWeco::Make(EventSink& control, int) { return std::make_unique<VWeco>(control); }

int VWeco::Build() {
    if (!BeginBuild("Building Weco data...")) return -1;
    len = 0;
    return 0;
}

}  // namespace ondex
