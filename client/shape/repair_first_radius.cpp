#include "shape/binary_value.h"
#include "shape/oma_shape.h"

namespace lumetra {
namespace {

double FirstRadiusMm(std::string_view v) { return DecodeBinaryValue(v, 2, false).value / 100.0; }

std::string Prefixed(std::string_view prefix, std::string_view v) {
    std::string out;
    out.reserve(prefix.size() + v.size());
    out.append(prefix);
    out.append(v);
    return out;
}

}  // namespace

std::string RepairFirstRadius(RepairVariant variant, std::string_view value, std::string_view nextLine) {
    const bool fromNextLine = value.empty();
    std::string v(fromNextLine ? nextLine : value);
    if (variant == RepairVariant::A) {
        if (!v.empty() && v[0] == kEsc && FirstRadiusMm(v) < 10) v = Prefixed("\r", v);
        const double first = FirstRadiusMm(v);
        if (first > 100 || first < 10) v.clear();
        return v;
    }
    if (FirstRadiusMm(v) > 300 && fromNextLine) v = Prefixed("\r", v);
    const double first = FirstRadiusMm(v);
    if (!v.empty() && v[0] == kEsc && (first < 11 || first > 100)) {
        v = Prefixed("\r", v);
    } else if (first != 0 && first < 14) {
        v = Prefixed("\r\x1B", v);
    }
    return v;
}

}  // namespace lumetra
