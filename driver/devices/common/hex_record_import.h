#pragma once
#include <memory>
#include <string_view>

#include "core/registry.h"
#include "core/tracer.h"

namespace ondex::devices {

// The record a host passes to SetData as hex digits (two per byte, either
// case; a pair that does not start with a hex digit repeats the byte before,
// as for OMA buffers) becomes the driver's data: buf/len, dataValid, then
// event 9 "Data imported.". A text that would not fit the buffer is refused
// with -310 and leaves the driver without data. Returns 0 or -310.
int ImportHexRecord(TRACER& driver, std::string_view hex);

// SetData for a vendor format: a new Driver with the control's window, debug
// level and tracerType = the format type, held by the control first, then
// the import.
template <typename Driver>
int ImportHexAs(const ImportContext& ctx, std::string_view ansiText, std::shared_ptr<TRACER>& holder) {
    auto driver = std::make_shared<Driver>();
    driver->window = &ctx.control;
    driver->debugLevel = ctx.debugLevel;
    driver->tracerType = ctx.formatType;
    holder = driver;
    return ImportHexRecord(*driver, ansiText);
}

}  // namespace ondex::devices
