#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shape.h"
#include "transport.h"

namespace tracersim {

// Who opens the exchange: the tracer (it requests an initialisation, the
// host answers) or the host, which asks a tracer in server mode for its data.
enum class Role { TracerDriven, HostDriven };

// How the simulated tracer misbehaves during one session.
enum class Fault {
    None,
    Silence,  // never sends anything
    Garbage,  // noise before every FS
    Nak,  // refuses the first nakCount messages of the host
    Drop,  // drops the connection in the middle of the shape message
    NoGs,  // sends an endless shape message without GS
    BadCrc,  // every CRC record it sends is wrong
    Slow,  // sends byte by byte with byteDelayMs between bytes
    ShortRadii,  // the first side of the shape carries 3 radii, whatever its TRCFMT announces
    NoFinalAck,  // never acknowledges the host's answer to the shape
    FormatFlood,  // after the first exchange, floodMessages messages of floodRecords TRCFMT records
};

bool ParseFault(const std::string& name, Fault& fault);
bool ParseRole(const std::string& name, Role& role);

// Which eyes the tracer measured: right only, left only, both, or one
// outline labelled "B".
enum class Sides { Right, Left, Both, Single };
bool ParseSides(const std::string& name, Sides& sides);

// The box the tracer reports with the shape: measured, none at all, or 0.
enum class Box { Sent, None, Zero };
bool ParseBox(const std::string& name, Box& box);

struct SimConfig {
    Role role = Role::TracerDriven;
    Outline outline = MakeOutline(ShapeKind::Frame, 1000);
    Sides sides = Sides::Both;
    bool withZ = true;
    // Formats the tracer announces in its initialisation.
    int format = 1;
    int count = 400;
    int zFormat = 1;
    int zCount = 400;
    std::string job = "4711";
    Box box = Box::Sent;
    double dbl = 18.5;
    Fault fault = Fault::None;
    int nakCount = 1;
    int byteDelayMs = 1;
    int floodMessages = 100;
    int floodRecords = 40;
    bool scrambled = false;
    // Longest wait for any byte of the host.
    int replyTimeoutMs = 40000;
};

// What the tracer sent as the shape, as the host should see it.
struct SentShape {
    int format = 0;
    int count = 0;
    int zFormat = 0;
    int zCount = 0;
    std::vector<int> right;  // empty when the right side was not sent
    std::vector<int> left;
    std::vector<int> zRight;
    std::vector<int> zLeft;
    std::string hbox;  // record values as sent; empty when none was sent
    std::string vbox;
    std::string dbl;
};

struct SessionResult {
    bool completed = false;  // the shape message went out and was acknowledged
    int openingRepeats = 0;  // times the opening message went out again, unanswered
    std::string error;  // why the session ended otherwise
    std::vector<std::string> received;  // the host's messages: records between FS and RS
    SentShape shape;
    int naksSent = 0;
    int badCrcsSeen = 0;
};

// The tracer's side of the OMA exchange over one connection.
class TracerSim {
public:
    using Log = std::function<void(const std::string&)>;
    explicit TracerSim(SimConfig config, Log log = {});
    SessionResult Run(Transport& link);

private:
    struct Failure {
        std::string text;
    };

    void RunTracerDriven(Transport& link, SessionResult& result);
    void RunHostDriven(Transport& link, SessionResult& result);
    // Frames and sends one message, then waits for the host's acknowledgement.
    // The opening message is repeated every 2 s until the host takes it:
    // the host may open its line only after the tracer started sending.
    void Send(Transport& link, const std::string& records, bool repeat = false, SessionResult* result = nullptr);
    // Receives one message of the host, checks its CRC and acknowledges it
    // (unless told not to).
    std::string Receive(Transport& link, SessionResult& result, bool acknowledge = true);
    // Sends format records without any request or answer, as a tracer gone astray.
    void Flood(Transport& link);
    std::string Frame(const std::string& records) const;
    void Put(Transport& link, const std::string& wire) const;
    int Get(Transport& link, int timeoutMs = -1) const;
    std::string ShapeMessage(const std::string& requested, const std::string& job, SessionResult& result) const;
    void Note(const std::string& text) const;

    SimConfig config_;
    Log log_;
};

}  // namespace tracersim
