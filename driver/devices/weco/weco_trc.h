#pragma once
#include "core/tracer.h"

namespace ondex::devices {

// Weco tracers on a serial line (tracer type 50): the tracer sends one
// 925-byte record on its own once traced; the host acknowledges it. Also
// the importer of a Weco record as hex text (SetData 50).
class WecoTrc final : public TRACER {
public:
    WecoTrc();
    int Trace() override;
    int GetShape(ShapeRecord& shape) override;
};

}  // namespace ondex::devices
