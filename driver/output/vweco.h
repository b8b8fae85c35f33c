#pragma once
#include <memory>

#include "output/virtual_tracer.h"

namespace ondex {

// Weco output: reports its build and hands out no data.
class VWeco final : public VirtualTracer {
public:
    explicit VWeco(EventSink& control);
    static std::unique_ptr<TRACER> Make(EventSink& control, int outputType);

    int Build() override;
};

}  // namespace ondex
