#pragma once
// The device side of the makers' own tracer protocols, written from what each
// tracer sends and expects; nothing here is shared with the driver.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shape.h"
#include "transport.h"

namespace vendorsim {

enum class Family { Nidek, NidekLan, X92, Weco, Gt1000, Fd80, Excelon };
bool ParseFamily(const std::string& name, Family& family);

// How the tracer misbehaves at step `faultStep` of its dialogue (each
// family numbers its own steps, from 0).
enum class Fault {
    None,
    Silence,  // stops answering
    Garbage,  // a wrong byte or message where an answer is due
    Short,  // a block shorter than its layout, then silence
    Drop,  // hangs up (closes the line or connection)
    Error,  // reports the error number `errorNumber`
    Cancel,  // the operator cancels the trace on the tracer
    BadSum,  // a wrong checksum or CRC on what it sends
};
bool ParseFault(const std::string& name, Fault& fault);

enum class Eyes { Right, Left, Both };
bool ParseEyes(const std::string& name, Eyes& eyes);

struct Config {
    Family family = Family::Nidek;
    tracersim::Outline outline = tracersim::MakeOutline(tracersim::ShapeKind::Frame, 1000);
    Eyes eyes = Eyes::Both;
    bool pattern = false;
    double dbl = 18.5;  // mm
    double tilt = 5.0;  // degrees
    double curve = 4.0;  // frame curve
    Fault fault = Fault::None;
    int faultStep = 0;
    int errorNumber = 12;
    int replyTimeoutMs = 20000;
    // X92: a status answer without the job comes first.
    bool noticeFirst = false;
    // Tracers that start on their own (Weco, Excelon) wait this long first,
    // as an operator would after the host's prompt.
    int startDelayMs = 0;
};

struct Result {
    bool completed = false;  // the record went out and the host closed the dialogue
    std::string error;  // why the session ended otherwise
    int stepsDone = 0;  // dialogue steps answered
    std::string record;  // the record as sent
    std::vector<std::string> received;  // the host's messages where they are texts (X92, Excelon)
};

using Log = std::function<void(const std::string&)>;

// Plays one session of the family's tracer over the link.
Result RunSession(const Config& config, tracersim::Transport& link, const Log& log = {});

// The records each family's tracer sends for an outline, for tests that
// feed a decoder directly.
std::string NidekRecord(const Config& config, bool lan);
// The X92 job answer text (before framing).
std::string X92Answer(const Config& config);
// The Weco record.
std::string WecoRecord(const Config& config);
// The GT1000 answer to its info command, and the FD80 record.
std::string Gt1000Info();
// Everything a two-eye GT1000 job sends, in order.
std::string Gt1000Record(const Config& config);
std::string Fd80Record(const Config& config);
// The Excelon data message text (between FS and GS).
std::string ExcelonData(const Config& config);

}  // namespace vendorsim
