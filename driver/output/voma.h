#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "output/virtual_tracer.h"

namespace ondex {

// OMA text of a shape: the fixed header records, both sides' radii (as
// stored or resampled to 1000 or 800 points), Z data, the measures, the
// shape's extra records and the private labels.
class VOma final : public VirtualTracer {
public:
    // pointMode: 0 = 1000 points, 8 = 800 points, 1 = as stored.
    VOma(EventSink& control, int pointMode);
    // Output type 100 -> 1000 points, 101 -> 800, 106 -> as stored.
    static std::unique_ptr<TRACER> Make(EventSink& control, int outputType);

    // 0, or -999 after an unexpected failure (reported with the step reached).
    int Build() override;

    // Appends `label=value` CR LF at the cursor.
    void WriteRecord(std::string_view label, std::string_view value);

    // Resamples one side's stored radii to m points (m <= 1000) with the
    // closed spline; the result stays valid until the next call. When every
    // sample falls on a stored radius (m divides radiusCount) the curve passes
    // through them and they are taken as they are.
    const std::int32_t* ResampleSpline(const std::int32_t* side, int m);

    const int pointMode;
    // Next write position in buf; a zero byte always follows the text.
    std::uint8_t* cursor = nullptr;

private:
    static constexpr int kMaxResampled = 1000;

    int BuildText();
    void Step(const char* code);
    // Makes room for `bytes` more plus the terminating zero.
    void Reserve(std::size_t bytes);
    void Put(std::string_view text);
    void Terminate() { *cursor = 0; }
    // Values as "label=v;v;...", perRecord to a record; returns the largest
    // value written (at least 0).
    int WriteValues(char label, const std::int32_t* values, int count, int perRecord);
    void WriteFormat(std::string_view label, int count, char side, char kind);
    float WriteSideRadii(const std::int32_t* radii, int count, char side, char kind);
    void WriteSideZ(const std::int32_t* z, int count, char side, char kind);
    void WriteMeasurePair(std::string_view label, float right, float left);
    void WriteDigits();

    // Bytes allocated in buf: the base's 50,000, grown when the largest
    // shapes written as stored need more.
    std::size_t capacity_;
    // Section reached, reported when building fails.
    char stepCode_[3] = "A1";
    std::int32_t samples_[kMaxResampled];
};

}  // namespace ondex
