/*
 * Builds a DXF drawing entirely in memory. DxfDrawing lays out the front view and writes the
 * header, adding $INSUNITS as millimetres. It writes the tables and empty blocks through
 * WriteTables, then per side the outline polyline, the box rectangle and a centre cross, and ends
 * with the objects section. DxfText stands in for dxflib's file writer: each value it is given is
 * appended to one string, which Take returns once the drawing is complete. The layers the entities
 * use are the ones WriteTables declares.
 */
#include "convert/dxf_drawing.h"

#include "convert/drawing_geometry.h"
#include "convert/drawing_numbers.h"

#include <dxflib/dl_dxf.h>

#include <cctype>
#include <charconv>
#include <string>

namespace lumetra {
namespace {

// Each arm reaches 2 mm to either side of the centre, giving a 4 mm cross.
constexpr double kMarkHalf = 2;  // mm, half length of a centre mark's arms
constexpr int kMillimetres = 4;  // $INSUNITS

// dxflib's writer for a text in memory. Its file writer flushes the stream
// after every number (a system call each, thousands per drawing); this one
// collects the text, which is then written in one go.
class DxfText final : public DL_WriterA {
public:
    // No file name: the base class's stream stays closed and unused.
    DxfText() : DL_WriterA("", DL_Codes::AC1015) { text_.reserve(96 * 1024); }

    // ToFixed gives six decimals; 12.5 comes out as "12.500000" and is trimmed to "12.5", while 3
    // trims only to "3.0".
    void dxfReal(int gc, double value) const override {
        char number[kFixedChars];
        char* end = ToFixed(number, value, 6);
        // Trailing zeros go; one decimal stays, as DXF readers expect a real to look.
        while (end - number > 2 && end[-1] == '0' && end[-2] != '.') --end;
        Put(gc, std::string_view(number, static_cast<std::size_t>(end - number)));
    }
    void dxfInt(int gc, int value) const override { Put(gc, std::to_string(value)); }
    // The value is written as unsigned hexadecimal with upper-case digits, so 255 gives "FF".
    void dxfHex(int gc, int value) const override {
        char number[16];
        char* end = std::to_chars(number, number + sizeof number, static_cast<unsigned>(value), 16).ptr;
        for (char* c = number; c < end; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        Put(gc, std::string_view(number, static_cast<std::size_t>(end - number)));
    }
    void dxfString(int gc, const char* value) const override { Put(gc, value); }
    void dxfString(int gc, const std::string& value) const override { Put(gc, value); }

    // Moves the text out, so it is called once, after dxfEOF.
    std::string Take() { return std::move(text_); }

private:
    // A group code right-aligned in three characters, then the value, each on its line.
    void Put(int gc, std::string_view value) const {
        // The code is padded to three characters: 8 gives "  8" and 70 gives " 70"; codes of 100
        // or more are not padded.
        if (gc < 10)
            text_ += "  ";
        else if (gc < 100)
            text_ += ' ';
        char code[16];
        text_.append(code, std::to_chars(code, code + sizeof code, gc).ptr);
        text_ += '\n';
        text_ += value;
        text_ += '\n';
    }
    // Mutable because dxflib declares its writer methods const.
    mutable std::string text_;
};

// Colour 256 and linetype "BYLAYER" make an entity take its colour and linetype from its layer.
DL_Attributes On(const char* layer) { return DL_Attributes(layer, 256, -1, -1, "BYLAYER"); }

// Each table header is given the count of entries written after it: three linetypes, the layers
// array, one style and one appid. The BLOCKS section then holds empty model-space and paper-space
// blocks.
void WriteTables(DL_Dxf& dxf, DL_WriterA& dw) {
    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw.tableEnd();
    struct Layer {
        const char* name;
        int colour;
    };
    const Layer layers[] = {{"0", DL_Codes::black},
                            {kDxfOutlineLayerR, DL_Codes::green},
                            {kDxfOutlineLayerL, DL_Codes::green},
                            {kDxfBoxLayer, DL_Codes::red},
                            {kDxfCentreLayer, DL_Codes::black}};
    // The count comes from the array, so it always matches the layers written.
    dw.tableLayers(static_cast<int>(std::size(layers)));
    for (const Layer& layer : layers) {
        dxf.writeLayer(dw, DL_LayerData(layer.name, 0), DL_Attributes("", layer.colour, 100, "CONTINUOUS", 1.0));
    }
    dw.tableEnd();
    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1, 1, 1, 1, 1);
    dxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();
    dw.sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, block);
    }
    dw.sectionEnd();
}

void WritePolyline(DL_Dxf& dxf, DL_WriterA& dw, const char* layer, const std::vector<PointXy>& points) {
    // Flag 1 marks the polyline closed in DXF, so the first vertex is not repeated at the end and
    // a rectangle needs only four corners.
    dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(points.size()), 0, 0, 1), On(layer));
    for (const PointXy& p : points) dxf.writeVertex(dw, DL_VertexData(p.x, p.y, 0.0, 0.0));
    dxf.writePolylineEnd(dw);
}

}  // namespace

std::string DxfDrawing(const ShapeSides& sides) {
    const FrontView view = LayOutFrontView(sides);
    DL_Dxf dxf;
    DxfText text;
    DL_WriterA* dw = &text;
    // writeHeader leaves the HEADER section open, which lets $INSUNITS be added before sectionEnd
    // closes it.
    dxf.writeHeader(*dw);
    dw->dxfString(9, "$INSUNITS");
    dw->dxfInt(70, kMillimetres);
    dw->sectionEnd();
    WriteTables(dxf, *dw);
    dw->sectionEntities();
    const double halfA = view.boxWidth / 2;
    const double halfB = view.boxHeight / 2;
    for (const DrawnSide& side : view.sides) {
        WritePolyline(dxf, *dw, side.letter == 'R' ? kDxfOutlineLayerR : kDxfOutlineLayerL, side.outline);
        const double x = side.centreX;
        // The box is drawn from its four corners, starting at the bottom left and going
        // anticlockwise about the side's centre.
        WritePolyline(dxf, *dw, kDxfBoxLayer, {{x - halfA, -halfB}, {x + halfA, -halfB}, {x + halfA, halfB}, {x - halfA, halfB}});
        dxf.writeLine(*dw, DL_LineData(x - kMarkHalf, 0, 0, x + kMarkHalf, 0, 0), On(kDxfCentreLayer));
        dxf.writeLine(*dw, DL_LineData(x, -kMarkHalf, 0, x, kMarkHalf, 0), On(kDxfCentreLayer));
    }
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    return text.Take();
}

}  // namespace lumetra
