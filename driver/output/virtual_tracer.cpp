#include "output/virtual_tracer.h"

namespace ondex {

VirtualTracer::VirtualTracer(EventSink& control, const char* creationText) : control_(control) {
    window = &control;
    control_.FireTraceEvent(ONDEX_EVENT_BUILDER_CREATED, creationText);
}

int VirtualTracer::GetShape(ShapeRecord&) { return -1; }

int VirtualTracer::Trace() { return -1; }

void VirtualTracer::LoadShape(const ShapeRecord& shape) { shape_ = &shape; }

void VirtualTracer::Notify(int code, const std::string& text) { control_.FireTraceEvent(code, text); }

bool VirtualTracer::BeginBuild(const char* buildText) {
    Notify(ONDEX_EVENT_BUILDER_DONE, buildText);
    return shape_ != nullptr;
}

}  // namespace ondex
