#pragma once
#include <string>

#include "core/event_sink.h"
#include "core/shape_record.h"
#include "core/tracer.h"

namespace ondex {

// Base of the output builders: a tracer without link or protocol that turns
// one loaded ShapeRecord into an output format in buf/len. Builders run on
// the host's thread inside GetData, so their events are raised at once.
class VirtualTracer : public TRACER {
public:
    // A builder holds no traced shape and runs no job.
    int GetShape(ShapeRecord& shape) override;
    int Trace() override;
    // Keeps the pointer (not a copy) until Build returns.
    void LoadShape(const ShapeRecord& shape) override;
    void Notify(int code, const std::string& text) override;

protected:
    // Raises ONDEX_EVENT_BUILDER_CREATED with the creation text.
    VirtualTracer(EventSink& control, const char* creationText);

    // Raises ONDEX_EVENT_BUILDER_DONE with the build text; false when no shape was loaded.
    bool BeginBuild(const char* buildText);

    const ShapeRecord* shape_ = nullptr;

private:
    EventSink& control_;
};

}  // namespace ondex
