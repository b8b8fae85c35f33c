#pragma once
#include "core/tracer.h"

namespace ondex::devices {

// Hoya GT1000 tracers on a serial line (tracer types 41, 42): single
// character commands, an info answer, the operator's start, then one or two
// eye blocks and a footer.
class GT1000 final : public TRACER {
public:
    GT1000();
    int Trace() override;
    int GetShape(ShapeRecord& shape) override;
};

}  // namespace ondex::devices
