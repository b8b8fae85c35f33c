#pragma once
#include <memory>

#include "output/virtual_tracer.h"

namespace ondex {

// Nidek record: 1,152 bytes, big-endian words, one radius block of 1000
// points (the right side, else the left side mirrored).
class VNidekTrc final : public VirtualTracer {
public:
    static constexpr int kLength = 1152;

    explicit VNidekTrc(EventSink& control);
    static std::unique_ptr<TRACER> Make(EventSink& control, int outputType);

    int Build() override;
};

// Nidek LAN record: 2,072 bytes, little-endian words, the DBL word and a
// second radius block with the mirrored other side.
class VNidekLANTrc final : public VirtualTracer {
public:
    static constexpr int kLength = 2072;

    explicit VNidekLANTrc(EventSink& control);
    static std::unique_ptr<TRACER> Make(EventSink& control, int outputType);

    int Build() override;
};

}  // namespace ondex
