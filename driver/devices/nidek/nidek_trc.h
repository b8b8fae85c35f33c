#pragma once
#include <memory>

#include "core/tracer.h"

namespace ondex::devices {

// Nidek tracers on a serial line (tracer types 10, 20, 52): an enquiry, a
// read command, then the record in nine acknowledged blocks. Also the
// importer of a Nidek record passed as hex text (SetData 10, 20, 52).
class NidekTrc final : public TRACER {
public:
    NidekTrc();
    int Trace() override;
    // -99 without data.
    int GetShape(ShapeRecord& shape) override;
};

// Nidek tracers on the network (tracer type 14): 12-byte control packets
// over TCP and the record in one data message.
class NidekLAN final : public TRACER {
public:
    NidekLAN();
    int Trace() override;
    int GetShape(ShapeRecord& shape) override;
};

}  // namespace ondex::devices
