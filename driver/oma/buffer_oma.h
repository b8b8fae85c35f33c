#pragma once
#include <string_view>

#include "core/event_sink.h"
#include "oma/tracer_oma.h"

namespace ondex {

// Reads an OMA message that the host already holds (the control's SetData)
// instead of a tracer's. Its events reach the control at once, on the
// caller's thread.
class BufferOMA final : public TracerOMA {
public:
    explicit BufferOMA(EventSink& control);

    // Always fails: this reader has no device session.
    int Trace() override;
    void Notify(int code, const std::string& text) override;

    // Takes a message written as hex digits (two per byte), parses it like a
    // received one and keeps the text. 0, or a failure code.
    int ScanBuffer(std::string_view hex);

private:
    EventSink& control_;
};

}  // namespace ondex
