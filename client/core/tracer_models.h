#pragma once
#include <array>
#include <optional>
#include <string>

namespace lumetra {

// One row of the tracer model table.
struct TracerRecord {
    int tracerNr = -1;  // the driver's tracer type number; -1 marks an empty slot
    std::string tracerNameOndex;  // shown in the "model:" box
    std::string tracerNameXML;  // carried with the row only
    bool supported = false;  // offered in the "model:" box
    std::string filename;  // carried with the row only
};

// Slots 1...100 (slot 0 is unused, so slot numbers read as in the table),
// filled with the tracer types the driver offers to clients, in ascending
// number; the other slots stay empty.
class TracerModels {
public:
    static constexpr int kSlots = 100;
    TracerModels();

    const TracerRecord& slot(int n) const { return slots_.at(static_cast<std::size_t>(n)); }
    // The type number of the last slot named name; 0 when none is. All
    // slots count, so an empty name gives the -1 of the empty slots.
    int numberForName(const std::string& name) const;
    // The name of the last slot with that number; nullopt when none has it.
    std::optional<std::string> nameForNumber(int tracerNr) const;

private:
    std::array<TracerRecord, kSlots + 1> slots_;
};

}  // namespace lumetra
