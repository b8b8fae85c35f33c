#pragma once
#include "core/tracer.h"

namespace ondex::devices {

// Essilor tracers on a serial line (tracer types 32, 34): one framed request
// for the last job, the answer (a second one when the first was no job), and
// a closing message. GetShape decodes the coded records and outline blocks.
class EssX92 final : public TRACER {
public:
    EssX92();
    int Trace() override;
    // Raises the answer's lookup error numbers and interpolation texts.
    int GetShape(ShapeRecord& shape) override;
};

}  // namespace ondex::devices
