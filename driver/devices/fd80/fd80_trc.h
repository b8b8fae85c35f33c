#pragma once
#include "core/tracer.h"

namespace ondex::devices {

// Takubomatic FD80 tracers on a serial line (tracer type 90): an INI
// command, a read command, and one 1,697-byte record.
class FD80Trc final : public TRACER {
public:
    FD80Trc();
    int Trace() override;
    int GetShape(ShapeRecord& shape) override;
};

}  // namespace ondex::devices
