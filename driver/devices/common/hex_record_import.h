#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/registry.h"
#include "core/tracer.h"

namespace ondex::devices {

// Event code and result of SetData with a text that is not a record of the
// vendor format; the text says what is wrong with it.
inline constexpr int kNotARecord = -311;

// Why `record` is not a record of a vendor format; empty when it is one.
using RecordCheck = std::string (*)(std::span<const std::uint8_t> record);

// The record a host passes to SetData as hex digits (two per byte, either
// case; white space around them is ignored). Only a text that decodes to a
// record that `check` accepts becomes the driver's data: buf/len, dataValid,
// then event 9 "Data imported." and 0. Anything else raises kNotARecord with
// the reason and returns it, and the driver keeps no data.
int ImportHexRecord(TRACER& driver, std::string_view hex, RecordCheck check);

// SetData for a vendor format: a new Driver with the control's window, debug
// level and tracerType = the format type; it becomes the control's driver
// only when the text is a record, so that a refused text leaves the shape
// the control held.
template <typename Driver, RecordCheck check>
int ImportHexAs(const ImportContext& ctx, std::string_view ansiText, std::shared_ptr<TRACER>& holder) {
    auto driver = std::make_shared<Driver>();
    driver->window = &ctx.control;
    driver->debugLevel = ctx.debugLevel;
    driver->tracerType = ctx.formatType;
    const int result = ImportHexRecord(*driver, ansiText, check);
    if (result == 0) holder = driver;
    return result;
}

}  // namespace ondex::devices
