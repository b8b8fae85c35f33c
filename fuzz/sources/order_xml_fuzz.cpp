// Arbitrary bytes as an order's XML, raw or inside the nodes the reader looks
// for; every entry found is then chosen, which runs its radius string through
// the hex parsing and the conversions. Last, the bytes as mostly hex digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sources/order_xml.h"
#include "sources/shape_list.h"

namespace {

void ChooseAll(lumetra::ShapeList& list) {
    lumetra::ImportedShape shape;
    lumetra::Reason error;
    for (const lumetra::ShapeEntry& entry : list.entries) lumetra::ChooseShape(list, entry.shapeNr, shape, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lumetra::OrderRow row;
    row.oid = "7";
    lumetra::Reason error;
    const std::size_t half = size / 2;
    const std::string wrapped = "<o><frame><boxWidth>" + std::string(bytes.substr(0, half)) +
                                "</boxWidth></frame><tracerData><binaries format=\"NIDEK\">" + std::string(bytes.substr(half)) +
                                "</binaries></tracerData></o>";
    for (std::string_view xml : {bytes, std::string_view(wrapped)}) {
        lumetra::ShapeList list;
        if (lumetra::ParseOrderXml(xml, row, list.entries, 4, list.cut, error)) ChooseAll(list);
    }
    // Mostly hex digits, so that the radius checks and conversions are reached.
    std::string radii;
    for (std::size_t i = 0; i < size && radii.size() < 2100; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        radii += b >= 0xF8 ? static_cast<char>(b) : "0123456789ABCDEF"[b & 15];
        if (b >= 0x80 && b < 0xF8) radii.append(std::string(b & 0x3F, "0F"[b >> 6 & 1]));
    }
    lumetra::ShapeList list;
    list.entries.assign(1, {});
    list.entries[0].shapeNr = "7";
    list.entries[0].shapeData = radii;
    ChooseAll(list);
    return 0;
}
