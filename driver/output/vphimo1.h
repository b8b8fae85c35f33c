#pragma once
#include <memory>

#include "output/virtual_tracer.h"

namespace ondex {

// MO1 record of 4,627 bytes: a fixed template with the 36 digit groups, the
// box and DBL fields and two side blocks of x/y differences. Reads its own
// tracerType, which the control copies from the device driver.
class VPhiMO1 final : public VirtualTracer {
public:
    static constexpr int kLength = 4627;
    static constexpr int kRightBlock = 433;
    static constexpr int kLeftBlock = 2239;
    static constexpr int kBlockSize = 1806;
    static constexpr int kBlockPoints = 801;

    explicit VPhiMO1(EventSink& control);
    static std::unique_ptr<TRACER> Make(EventSink& control, int outputType);

    int Build() override;
};

}  // namespace ondex
