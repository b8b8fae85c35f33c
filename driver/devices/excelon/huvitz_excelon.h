#pragma once
#include "core/driver_error.h"
#include "core/tracer.h"
#include "oma/excelon_parser.h"

namespace ondex::devices {

// Huvitz Excelon tracers (types 95, 97): the Excelon dialect of OMA over a
// serial line; the outlines arrive as radius and angle pairs.
class Huvitz_Excelon final : public TRACER {
public:
    Huvitz_Excelon();
    int Trace() override;
    // -99 without data or when the last answer was no data answer.
    int GetShape(ShapeRecord& shape) override;

    ExcelonParser parser;

private:
    // Words a failure of the job and gives Trace's result.
    int Report(const DriverError& e);
};

}  // namespace ondex::devices
