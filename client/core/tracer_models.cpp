#include "core/tracer_models.h"

#include "breloondex.h"

namespace lumetra {

// The rows are the driver's tracer types that a client offers, in their
// order; the driver's capability records are the one place they are kept.
TracerModels::TracerModels() {
    std::size_t n = 1;
    for (int i = 0; const OndexTracerType* type = ondex_tracer_type(i); ++i) {
        if (!type->offered || n > kSlots) continue;
        slots_[n++] = {type->number, type->name, type->model_name, true, type->control_file};
    }
}

int TracerModels::numberForName(const std::string& name) const {
    int number = 0;
    for (int n = 1; n <= kSlots; ++n) {
        if (slot(n).tracerNameOndex == name) number = slot(n).tracerNr;
    }
    return number;
}

std::optional<std::string> TracerModels::nameForNumber(int tracerNr) const {
    std::optional<std::string> name;
    for (int n = 1; n <= kSlots; ++n) {
        if (slot(n).tracerNr == tracerNr) name = slot(n).tracerNameOndex;
    }
    return name;
}

}  // namespace lumetra
