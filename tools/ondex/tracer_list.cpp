#include "tracer_list.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "breloondex.h"

namespace {

template <typename Bits, std::size_t N>
std::string Words(unsigned bits, const std::array<std::pair<Bits, const char*>, N>& names) {
    std::string out;
    for (const auto& [bit, word] : names) {
        if (!(bits & static_cast<unsigned>(bit))) continue;
        if (!out.empty()) out += ", ";
        out += word;
    }
    return out.empty() ? "-" : out;
}

std::string Links(unsigned links) {
    static constexpr std::array<std::pair<OndexTracerLink, const char*>, 5> kNames{{
        {ONDEX_LINK_SERIAL, "serial"},
        {ONDEX_LINK_TCP_ACTIVE, "TCP"},
        {ONDEX_LINK_TCP_PASSIVE, "TCP passive"},
        {ONDEX_LINK_USB_GT3, "USB (maker's library)"},
        {ONDEX_LINK_USB_GT5, "USB"},
    }};
    return links == 0 ? "stored file" : Words(links, kNames);
}

std::string Options(unsigned options) {
    static constexpr std::array<std::pair<OndexTracerOption, const char*>, 6> kNames{{
        {ONDEX_OPTION_FLOW_CTRL_ZERO, "FlowCtrl 0"},
        {ONDEX_OPTION_TEST_MODE, "reads test.oma"},
        {ONDEX_OPTION_CRC_OFF_BY_MARKER, "no CRC with noCRC.txt"},
        {ONDEX_OPTION_SCRAMBLED_WIRE, "masked wire"},
        {ONDEX_OPTION_ASCII_FORMATS, "ASCII formats"},
        {ONDEX_OPTION_DRILL_FORMAT, "drill data"},
    }};
    return Words(options, kNames);
}

std::string Tested(unsigned tested) {
    static constexpr std::array<std::pair<OndexTestedAgainst, const char*>, 3> kNames{{
        {ONDEX_TESTED_SIMULATOR, "simulator"},
        {ONDEX_TESTED_SESSION, "recorded session"},
        {ONDEX_TESTED_HARDWARE, "hardware"},
    }};
    return Words(tested, kNames);
}

// "9600 8N1", with the handshake when there is one.
std::string Line(const OndexTracerType& t) {
    if (t.rate == 0) return "-";
    static constexpr char kParity[] = "NOEMS";
    static constexpr const char* kStop[] = {"1", "1.5", "2"};
    std::string out = std::to_string(t.rate) + " " + std::to_string(t.char_length);
    out += t.parity >= 0 && t.parity < 5 ? kParity[t.parity] : '?';
    out += t.stop_length >= 0 && t.stop_length < 3 ? kStop[t.stop_length] : "?";
    if (t.flow_ctrl & 1) out += " DSR/DTR";
    if (t.flow_ctrl & 2) out += " CTS/RTS";
    if (t.flow_ctrl & 4) out += " XON/XOFF";
    return out;
}

using Row = std::vector<std::string>;

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int i = 0; const OndexTracerType* t = ondex_tracer_type(i); ++i) {
        rows.push_back({std::to_string(t->number), t->name, std::string(t->protocol) + " (" + t->driver + ")", Links(t->links),
                        Line(*t), Options(t->options), Tested(t->tested)});
    }
    return rows;
}

const Row kHeader = {"Type", "Name", "Protocol (driver)", "Links", "Line", "Options", "Tested against"};

}  // namespace

std::string TracerTypesTable() {
    std::vector<Row> rows = Rows();
    rows.insert(rows.begin(), kHeader);
    std::vector<std::size_t> width(kHeader.size(), 0);
    for (const Row& r : rows) {
        for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
    }
    std::string out;
    for (const Row& r : rows) {
        std::string line;
        for (std::size_t c = 0; c < r.size(); ++c) {
            line += r[c];
            if (c + 1 < r.size()) line += std::string(width[c] - r[c].size() + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

std::string TracerTypesMarkdown() {
    auto line = [](const Row& r) {
        std::string out = "|";
        for (const std::string& cell : r) out += " " + cell + " |";
        return out + "\n";
    };
    std::string out = line(kHeader) + "|";
    for (std::size_t c = 0; c < kHeader.size(); ++c) out += "---|";
    out += "\n";
    for (const Row& r : Rows()) out += line(r);
    return out;
}
