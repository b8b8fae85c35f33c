#pragma once
#include <memory>

#include "output/virtual_tracer.h"

namespace ondex {

// 1024-point text: 1024 right and 1024 left radii in 5-character fields,
// then the trace kind and the measures; one line of 10,299 characters.
class V1024 final : public VirtualTracer {
public:
    static constexpr int kPoints = 1024;
    static constexpr int kLength = 10299;

    explicit V1024(EventSink& control);
    static std::unique_ptr<TRACER> Make(EventSink& control, int outputType);

    int Build() override;
};

}  // namespace ondex
