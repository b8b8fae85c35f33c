/*
 * Plays the tracer's side of an OMA exchange over a Transport, optionally with one injected Fault.
 * Run picks the tracer-driven or host-driven sequence; both alternate Send, which frames a message
 * and waits for ACK or NAK, with Receive, which collects one host message from FS to GS, checks
 * its CRC and acknowledges it. ShapeMessage builds the shape from the configured outline in the
 * formats the host asked for and records in the SessionResult what went out. Any step that gives
 * up throws Failure, which Run turns into the result's error text; Put and Get apply the optional
 * scrambling to each byte sent and received.
 */
#include "tracer_sim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "encode.h"
#include "wire.h"

namespace tracersim {
namespace {

// Value of the first record `label` in a message's records; empty when missing.
std::string Value(const std::string& records, const std::string& label) {
    // Reads records line by line and tolerates CRLF; only a line starting with the label and '='
    // matches, so DEF does not match a DEFX= line.
    std::istringstream in(records);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(label + "=", 0) == 0) return line.substr(label.size() + 1);
    }
    return {};
}

bool HasRecord(const std::string& records, const std::string& label, const std::string& value) {
    std::istringstream in(records);
    std::string wanted = label + '=';
    wanted += value;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The whole line must equal label=value, so REQ=INI does not match REQ=INIT.
        if (line == wanted) return true;
    }
    return false;
}

// Format and count of a "f;n;E;B" value; false when it does not start with two numbers.
bool FormatOf(const std::string& value, int& format, int& count) {
    // Example: "1;400;E;B" gives format 1 and count 400; "5;400" and "1;0" fail because the format
    // must be 1 to 4 and the count above 0.
    return std::sscanf(value.c_str(), "%d;%d", &format, &count) == 2 && format >= 1 && format <= 4 && count > 0;
}

std::string Decimal(double v) {
    char text[32];
    // Two decimals, as the box, DBL and CIRC records carry them: 18.5 becomes 18.50.
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Line noise: anything but FS and GS.
const std::string kGarbage = std::string("\r\n?? noise 0123 \x7F\xFF") + std::string(1, '\0') + "\x06\x15=;\r\n";

}  // namespace

bool ParseFault(const std::string& name, Fault& fault) {
    static const std::pair<const char*, Fault> kNames[] = {{"none", Fault::None},
                                                           {"silence", Fault::Silence},
                                                           {"garbage", Fault::Garbage},
                                                           {"nak", Fault::Nak},
                                                           {"drop", Fault::Drop},
                                                           {"no-gs", Fault::NoGs},
                                                           {"bad-crc", Fault::BadCrc},
                                                           {"slow", Fault::Slow},
                                                           {"short-radii", Fault::ShortRadii},
                                                           {"no-final-ack", Fault::NoFinalAck},
                                                           {"format-flood", Fault::FormatFlood}};
    for (const auto& [text, value] : kNames) {
        if (name == text) {
            fault = value;
            return true;
        }
    }
    return false;
}

bool ParseRole(const std::string& name, Role& role) {
    if (name == "tracer")
        role = Role::TracerDriven;
    else if (name == "server")
        role = Role::HostDriven;
    else
        return false;
    return true;
}

bool ParseBox(const std::string& name, Box& box) {
    if (name == "sent")
        box = Box::Sent;
    else if (name == "none")
        box = Box::None;
    else if (name == "zero")
        box = Box::Zero;
    else
        return false;
    return true;
}

bool ParseSides(const std::string& name, Sides& sides) {
    if (name == "right")
        sides = Sides::Right;
    else if (name == "left")
        sides = Sides::Left;
    else if (name == "both")
        sides = Sides::Both;
    else if (name == "single")
        sides = Sides::Single;
    else
        return false;
    return true;
}

TracerSim::TracerSim(SimConfig config, Log log) : config_(std::move(config)), log_(std::move(log)) {}

void TracerSim::Note(const std::string& text) const {
    if (log_) log_(text);
}

SessionResult TracerSim::Run(Transport& link) {
    SessionResult result;
    try {
        // A silent tracer reads until Get reports the connection closed, then ends the session
        // with a failure.
        if (config_.fault == Fault::Silence) {
            Note("silent: reading and ignoring everything");
            while (Get(link) != Transport::kClosed) {
            }
            throw Failure{"silent tracer"};
        }
        if (config_.role == Role::TracerDriven) {
            RunTracerDriven(link, result);
        } else {
            RunHostDriven(link, result);
        }
    } catch (const Failure& failure) {
        // Failure ends the session with its text; other exceptions, such as std::stoul on a CRC
        // record that holds no number, end it the same way.
        result.error = failure.text;
        Note("session ended: " + failure.text);
    } catch (const std::exception& e) {
        result.error = e.what();
        Note(std::string("session failed: ") + e.what());
    }
    return result;
}

void TracerSim::RunTracerDriven(Transport& link, SessionResult& result) {
    // The operator presses send once the host has opened the line: what
    // went out before would be lost to the host's flush on open.
    if (!link.WaitForPeer(config_.replyTimeoutMs)) throw Failure{"the host did not open the line"};
    // Only the opening message repeats while it goes unanswered; the result counts those repeats.
    Send(link,
         Record("REQ", "INI") + Record("DEV", "TRC") + Record("VEN", "SIMTRC") + Record("MODEL", "TS-1") + Record("OMAV", "3.00"),
         true, &result);
    Receive(link, result);
    // The flood goes out between the host's first answer and the tracer's own initialisation
    // answer.
    if (config_.fault == Fault::FormatFlood) Flood(link);

    std::string ini = Record("ANS", "INI") + Record("DEV", "TRC") + Record("DEF", "Request;7") +
                      Record("TRCFMT", std::to_string(config_.format) + ";" + std::to_string(config_.count) + ";E;B");
    if (config_.withZ) {
        ini += Record("ZFMT", std::to_string(config_.zFormat) + ";" + std::to_string(config_.zCount) + ";E;B");
    }
    Send(link, ini);
    // The host's answer here supplies the TRCFMT and ZFMT that ShapeMessage uses, with the
    // configured formats as the fallback.
    const std::string answer = Receive(link, result);

    Send(link, ShapeMessage(answer, config_.job, result));
    const bool acknowledge = config_.fault != Fault::NoFinalAck;
    Receive(link, result, acknowledge);
    // Set once Send has seen the shape acknowledged; with NoFinalAck the host's last message is
    // read but not acknowledged.
    result.completed = true;
    if (!acknowledge) {
        // A tracer that keeps its line: the host ends the exchange.
        Note("the host's last answer stays unacknowledged");
        link.WaitForHangUp(config_.replyTimeoutMs);
    }
}

void TracerSim::Flood(Transport& link) {
    std::string records = Record("REM", "format flood");
    // Every message repeats the same block of floodRecords identical TRCFMT records, and each one
    // still waits for the host's acknowledgement.
    for (int i = 0; i < config_.floodRecords; ++i) records += Record("TRCFMT", "1;400;E;B");
    Note("flooding: " + std::to_string(config_.floodMessages) + " messages of " + std::to_string(config_.floodRecords) +
         " format records");
    for (int i = 0; i < config_.floodMessages; ++i) Send(link, records);
}

void TracerSim::RunHostDriven(Transport& link, SessionResult& result) {
    // The host-driven order: REQ=INI, then a description whose formats drive the shape, then REQ=5
    // carrying the JOB value that is echoed back.
    const std::string request = Receive(link, result);
    if (!HasRecord(request, "REQ", "INI")) throw Failure{"the host did not open with REQ=INI"};
    Send(link, Record("ANS", "INI") + Record("DEV", "TRC") + Record("VEN", "SIMTRC") + Record("MODEL", "TS-1"));
    const std::string description = Receive(link, result);
    Send(link, Record("ANS", "INI") + Record("DEV", "TRC") + Record("DEF", "Request;5"));
    const std::string jobRequest = Receive(link, result);
    if (!HasRecord(jobRequest, "REQ", "5")) throw Failure{"the host did not request the data group 5"};
    // An absent JOB record yields an empty JOB value in the shape message.
    const std::string job = Value(jobRequest, "JOB");
    Send(link, ShapeMessage(description, job, result));
    result.completed = true;
}

std::string TracerSim::ShapeMessage(const std::string& requested, const std::string& job, SessionResult& result) const {
    SentShape& s = result.shape;
    // Format and count come from the request when it holds a valid TRCFMT, otherwise from the
    // configuration; Z goes out only when both the configuration and the request ask for it.
    if (!FormatOf(Value(requested, "TRCFMT"), s.format, s.count)) {
        s.format = config_.format;
        s.count = config_.count;
    }
    const bool zWanted = config_.withZ && FormatOf(Value(requested, "ZFMT"), s.zFormat, s.zCount);
    if (!zWanted) s.zFormat = s.zCount = 0;
    Note("sending the shape: format " + std::to_string(s.format) + ", " + std::to_string(s.count) + " points" +
         (zWanted ? ", Z format " + std::to_string(s.zFormat) + ", " + std::to_string(s.zCount) + " points" : ""));

    // The outline is resampled to whatever count was asked for, so a configured 1000-point outline
    // can go out as 400 points.
    const std::vector<int> radii = Resample(config_.outline.radii, s.count);
    const std::vector<int> z = zWanted ? Resample(config_.outline.z, s.zCount) : std::vector<int>{};
    const bool right = config_.sides != Sides::Left;
    // The right side goes out for Right, Both and Single, the left for Left and Both; the left
    // outline is the mirror of the resampled right one.
    const bool left = config_.sides == Sides::Left || config_.sides == Sides::Both;
    const double width = BoxWidth(radii), height = BoxHeight(radii), circ = Circumference(radii);
    if (config_.box != Box::None) {
        const bool zero = config_.box == Box::Zero;
        // HBOX and VBOX repeat one value for both eyes, for example 52.40;52.40, or 0.00;0.00 for
        // Box::Zero; with Box::None neither record is sent and hbox stays empty.
        s.hbox = Decimal(zero ? 0 : width) + ";" + Decimal(zero ? 0 : width);
        s.vbox = Decimal(zero ? 0 : height) + ";" + Decimal(zero ? 0 : height);
    }
    s.dbl = Decimal(config_.dbl);

    std::string records = Record("ANS", "TRC") + Record("JOB", job);
    if (config_.box != Box::None) records += Record("HBOX", s.hbox) + Record("VBOX", s.vbox);
    records += Record("DBL", s.dbl) + Record("CIRC", Decimal(circ) + ";" + Decimal(circ)) + Record("FTYP", "1");
    bool first = true;
    const auto side = [&](const char* label, const std::vector<int>& r, const std::vector<int>& zs) {
        records += Record("TRCFMT", std::to_string(s.format) + ";" + std::to_string(s.count) + ";E;" + label + ";F");
        // ShortRadii cuts only the first side sent, down to at most 3 radii, while its TRCFMT
        // still announces the full count.
        if (first && config_.fault == Fault::ShortRadii) {
            records += DataRecords("R", s.format, std::vector<int>(r.begin(), r.begin() + std::min<std::size_t>(3, r.size())));
        } else {
            records += DataRecords("R", s.format, r);
        }
        first = false;
        if (zWanted) {
            records += Record("ZFMT", std::to_string(s.zFormat) + ";" + std::to_string(s.zCount) + ";E;" + label + ";F");
            records += DataRecords("Z", s.zFormat, zs);
        }
    };
    if (right) {
        s.right = radii;
        s.zRight = z;
        // Single labels its one outline B instead of R.
        side(config_.sides == Sides::Single ? "B" : "R", s.right, s.zRight);
    }
    if (left) {
        s.left = Mirror(radii);
        s.zLeft = Mirror(z);
        side("L", s.left, s.zLeft);
    }
    return records;
}

std::string TracerSim::Frame(const std::string& records) const {
    // The CRC covers the records and the RS, the same span Receive checks; BadCrc adds 1 to it.
    std::string body = records + kRS;
    std::uint16_t crc = Crc16(body);
    if (config_.fault == Fault::BadCrc) crc = static_cast<std::uint16_t>(crc + 1);
    std::string wire;
    // Garbage goes before FS, outside the framed message.
    if (config_.fault == Fault::Garbage) wire += kGarbage;
    wire += kFS;
    wire += body;
    wire += "CRC=" + std::to_string(crc) + "\r\n";
    wire += kGS;
    return wire;
}

void TracerSim::Put(Transport& link, const std::string& wire) const {
    std::string bytes = wire;
    // XOR scrambling applies to every byte, FS and GS included; Get undoes it for received bytes.
    if (config_.scrambled) {
        for (char& c : bytes) c = static_cast<char>(c ^ kScrambleByte);
    }
    if (config_.fault == Fault::Slow) {
        // Slow mode writes single bytes with byteDelayMs between them, so a message of n bytes
        // takes about n times that delay.
        for (char c : bytes) {
            if (!link.Write(std::string(1, c))) throw Failure{"connection lost while sending"};
            std::this_thread::sleep_for(std::chrono::milliseconds(config_.byteDelayMs));
        }
        return;
    }
    if (!link.Write(bytes)) throw Failure{"connection lost while sending"};
}

int TracerSim::Get(Transport& link, int timeoutMs) const {
    const int b = link.ReadByte(timeoutMs < 0 ? config_.replyTimeoutMs : timeoutMs);
    // Results below 0 are passed through unscrambled.
    if (b < 0 || !config_.scrambled) return b;
    return b ^ kScrambleByte;
}

void TracerSim::Send(Transport& link, const std::string& records, bool repeat, SessionResult* result) {
    const std::string wire = Frame(records);
    const bool shape = records.rfind("ANS=TRC", 0) == 0;
    // Drop sends the first half of the frame and then closes the link.
    if (shape && config_.fault == Fault::Drop) {
        Put(link, wire.substr(0, wire.size() / 2));
        link.Drop();
        throw Failure{"connection dropped in the middle of the shape message"};
    }
    if (shape && config_.fault == Fault::NoGs) {
        // Sends everything but the final GS, padded with REM records until it holds at least 60000
        // bytes.
        std::string endless = wire.substr(0, wire.size() - 1);
        while (endless.size() < 60000) endless += "REM=" + std::string(70, 'x') + "\r\n";
        Put(link, endless);
        throw Failure{"shape message sent without GS"};
    }
    Put(link, wire);
    const int repeatMs = 2000;
    int waitedMs = 0;
    for (;;) {
        const int b = Get(link, repeat ? repeatMs : -1);
        // The opening message waits 2 s per try and repeats while the total wait stays under
        // replyTimeoutMs: with 40000 ms that is 19 repeats before the 20th timeout throws.
        if (b == Transport::kTimeout && repeat && (waitedMs += repeatMs) < config_.replyTimeoutMs) {
            Note("no acknowledgement of the opening message; sending it again");
            if (result) ++result->openingRepeats;
            Put(link, wire);
            continue;
        }
        if (b == Transport::kTimeout) throw Failure{"no acknowledgement from the host"};
        if (b == Transport::kClosed) throw Failure{"connection closed while waiting for the acknowledgement"};
        // Bytes other than ACK and NAK are ignored; every NAK resends the frame, with no limit.
        if (b == kACK) return;
        if (b == kNAK) {
            Note("the host refused a message; sending it again");
            Put(link, wire);
        }
    }
}

std::string TracerSim::Receive(Transport& link, SessionResult& result, bool acknowledge) {
    for (;;) {
        std::string message;
        for (;;) {
            const int b = Get(link);
            if (b == Transport::kTimeout) throw Failure{"no message from the host"};
            if (b == Transport::kClosed) throw Failure{"connection closed while waiting for a message"};
            // Bytes before FS are skipped, so noise between messages is discarded; a message that
            // grows past 100000 bytes ends the session.
            if (message.empty() && b != kFS) continue;
            message += static_cast<char>(b);
            if (b == kGS) break;
            if (message.size() > 100000) throw Failure{"host message without end"};
        }
        const std::size_t rs = message.find(kRS);
        if (rs == std::string::npos) throw Failure{"host message without RS"};
        // body runs from just after FS up to and including RS, the span the CRC covers; trailer is
        // everything after RS up to GS.
        const std::string body = message.substr(1, rs);
        const std::string trailer = message.substr(rs + 1);
        bool crcOk = true;
        // A trailer without a CRC record is accepted unchecked.
        if (trailer.rfind("CRC=", 0) == 0) {
            crcOk = std::stoul(trailer.substr(4)) == Crc16(body);
            if (!crcOk) ++result.badCrcsSeen;
        }
        // Under the Nak fault the first nakCount messages are refused; naksSent counts every NAK,
        // so NAKs sent for bad CRCs also count toward that number.
        if (!crcOk || result.naksSent < (config_.fault == Fault::Nak ? config_.nakCount : 0)) {
            ++result.naksSent;
            Put(link, std::string(1, kNAK));
            continue;
        }
        if (acknowledge) Put(link, std::string(1, kACK));
        // Drops the trailing RS; the log shows only the first record.
        std::string records = body.substr(0, body.size() - 1);
        result.received.push_back(records);
        Note("host message: " + records.substr(0, records.find('\r')));
        return records;
    }
}

}  // namespace tracersim
