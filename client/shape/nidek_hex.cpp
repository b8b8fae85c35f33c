#include "shape/numbers.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

namespace lumetra {

int ParseNidekHex(std::string_view text, std::span<PolarPoint> points) {
    const int first = HexByte(SubText(text, 0, 4));
    const std::string_view rest = SubText(text, 4, 4096);
    const int count = static_cast<int>(rest.size() / 2) + 1;
    double radius = first / 100.0;
    if (!points.empty()) points[0] = {radius, 0.0};
    for (int i = 1; i < count && static_cast<std::size_t>(i) < points.size(); ++i) {
        int step = HexByte(rest.substr(static_cast<std::size_t>(2 * i - 2), 2));
        if (step >= 128) step -= 256;
        radius += step / 100.0;
        points[static_cast<std::size_t>(i)] = {radius, 360.0 / count * i};
    }
    return count;
}

}  // namespace lumetra
