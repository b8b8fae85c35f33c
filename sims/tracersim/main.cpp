// tracersim: plays a frame tracer against the driver over a pseudo-terminal,
// over TCP, or announces tracers on the LAN.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "tracer_sim.h"
#include "transport.h"

namespace {

using namespace tracersim;

// One instance holds every subcommand's options. Strings are mapped onto config by Prepare, and
// noZ becomes config.withZ inverted.
struct Options {
    std::string role = "tracer";
    std::string shape = "frame";
    std::string shapeFile;
    std::string sides = "both";
    std::string fault = "none";
    std::string box = "sent";
    bool noZ = false;
    // 0 serves sessions with no end.
    int sessions = 1;
    SimConfig config;
};

// Called once per session subcommand, each binding to the same Options, so whichever subcommand is
// parsed fills them.
void AddSessionOptions(CLI::App& app, Options& o) {
    app.add_option("--role", o.role, "tracer: the tracer opens the exchange; server: the host asks for the data")
        ->check(CLI::IsMember({"tracer", "server"}));
    app.add_option("--shape", o.shape, "generated outline")->check(CLI::IsMember({"circle", "ellipse", "rect", "frame"}));
    app.add_option("--shape-file", o.shapeFile, "OMA file with ASCII radii (TRCFMT=1) to send instead");
    app.add_option("--sides", o.sides, "eyes traced")->check(CLI::IsMember({"right", "left", "both", "single"}));
    app.add_option("--format", o.config.format, "data format announced (1 ASCII, 2 binary, 3 differential, 4 packed)")
        ->check(CLI::Range(1, 4));
    app.add_option("--count", o.config.count, "radii announced per side")->check(CLI::Range(8, 4096));
    app.add_option("--z-format", o.config.zFormat, "Z data format announced")->check(CLI::Range(1, 4));
    app.add_option("--z-count", o.config.zCount, "Z values announced per side")->check(CLI::Range(8, 4096));
    app.add_flag("--no-z", o.noZ, "send no Z data");
    app.add_option("--job", o.config.job, "job number");
    app.add_option("--box", o.box, "box sent with the shape: sent (measured), none (no HBOX/VBOX), zero (0.00)")
        ->check(CLI::IsMember({"sent", "none", "zero"}));
    app.add_option("--dbl", o.config.dbl, "distance between lenses sent, mm (0: the tracer measured none)")
        ->check(CLI::Range(0.0, 99.0));
    app.add_option("--fault", o.fault, "misbehaviour")
        ->check(CLI::IsMember({"none", "silence", "garbage", "nak", "drop", "no-gs", "bad-crc", "slow", "short-radii",
                               "no-final-ack", "format-flood"}));
    app.add_option("--nak", o.config.nakCount, "messages refused with --fault nak")->check(CLI::Range(0, 100));
    app.add_option("--byte-delay-ms", o.config.byteDelayMs, "pause between bytes with --fault slow")->check(CLI::Range(0, 5000));
    app.add_option("--flood-messages", o.config.floodMessages, "messages sent with --fault format-flood")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--flood-records", o.config.floodRecords, "format records a message with --fault format-flood")
        ->check(CLI::Range(1, 2000));
    app.add_flag("--scrambled", o.config.scrambled, "scrambled wire of tracer type 46");
    app.add_option("--sessions", o.sessions, "sessions to serve, 0 for no end")->check(CLI::Range(0, 1000000));
    app.add_option("--reply-timeout", o.config.replyTimeoutMs, "longest wait for the host, ms")->check(CLI::Range(1, 3600000));
}

// A shape file replaces the generated 1000-point outline. Each text option is then mapped to its
// config enum, and the result is true in every case.
bool Prepare(Options& o) {
    ShapeKind kind = ShapeKind::Frame;
    ParseShapeKind(o.shape, kind);
    o.config.outline = o.shapeFile.empty() ? MakeOutline(kind, 1000) : LoadOmaOutline(o.shapeFile);
    ParseRole(o.role, o.config.role);
    ParseSides(o.sides, o.config.sides);
    ParseFault(o.fault, o.config.fault);
    ParseBox(o.box, o.config.box);
    o.config.withZ = !o.noZ;
    return true;
}

// Logs go to stderr, keeping stdout for the device path or port that main prints.
void Log(const std::string& text) { std::cerr << "tracersim: " << text << std::endl; }

// Serves sessions until the count is reached; 0 for every session ended well.
int Serve(const Options& o, const std::function<std::unique_ptr<Transport>()>& next, Transport* fixed) {
    // One simulator runs every session in turn.
    TracerSim sim(o.config, Log);
    int failures = 0;
    // With sessions at 0 the condition is always true, so serving stops only on a failed
    // connection or an exception.
    for (int n = 0; (o.sessions == 0 || n < o.sessions); ++n) {
        std::unique_ptr<Transport> owned;
        // The pseudo-terminal is one fixed link reused for every session. TCP roles get a fresh
        // transport from next each time, and a null one ends serving with 1.
        Transport* link = fixed;
        if (!link) {
            owned = next();
            if (!owned) {
                Log("no connection");
                return 1;
            }
            link = owned.get();
        }
        const SessionResult result = sim.Run(*link);
        // A failed session is counted and serving goes on; only a completed one is logged here.
        if (result.completed) {
            Log("session " + std::to_string(n + 1) + " complete");
        } else {
            ++failures;
        }
    }
    // Returns 1 if any session failed, even if later ones completed.
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Frame tracer simulator"};
    // Exactly one subcommand must be given, so the branches below can test parsed() in turn.
    app.require_subcommand(1);
    Options o;

    auto* pty = app.add_subcommand("pty", "serve a pseudo-terminal; prints the device to use as BRELOONDEX_COM<n>");
    AddSessionOptions(*pty, o);

    // Shared by tcp-server, where 0 asks for any free port, and tcp-client, where it is required.
    int port = 0;
    std::string host = "127.0.0.1";
    auto* server = app.add_subcommand("tcp-server", "wait for the driver to connect (its active role, Port 99)");
    AddSessionOptions(*server, o);
    server->add_option("--port", port, "TCP port on 127.0.0.1 (0 picks one and prints it)");

    auto* client = app.add_subcommand("tcp-client", "connect to the driver (its passive role, Port 98)");
    AddSessionOptions(*client, o);
    client->add_option("--port", port, "driver's TCP port")->required();
    client->add_option("--host", host, "driver's address");

    std::string model = "TESS", ip = "192.168.0.20", tracerPort = "5000";
    int udpPort = 33511, count = 8, intervalMs = 1000;
    bool noPort = false;
    auto* announce = app.add_subcommand("announce", "send tracer announcements over UDP to 127.0.0.1");
    announce->add_option("--model", model, "model word (E-TESS, TESS, BLUE, or any other)");
    announce->add_option("--ip", ip, "address announced");
    announce->add_option("--tracer-port", tracerPort, "port announced");
    announce->add_flag("--no-port", noPort, "leave out the PORT= field");
    announce->add_option("--udp-port", udpPort, "destination UDP port");
    announce->add_option("--count", count, "announcements to send")->check(CLI::Range(1, 100000));
    announce->add_option("--interval-ms", intervalMs, "pause between announcements")->check(CLI::Range(0, 600000));

    // On a parse error or a help request this returns from main with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    try {
        if (announce->parsed()) {
            // Each field is a KEY=value line ended by CR LF, and PORT= is added unless --no-port
            // is given.
            std::string datagram = "DEV=TRC\r\nMODEL=" + model + "\r\nIP=" + ip + "\r\n";
            if (!noPort) datagram += "PORT=" + tracerPort + "\r\n";
            for (int i = 0; i < count; ++i) {
                // A failed send is only logged, and the remaining announcements are still sent.
                if (!SendDatagram("127.0.0.1", udpPort, datagram)) Log("announcement not sent");
                // No pause follows the last announcement.
                if (i + 1 < count) std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
            return 0;
        }
        // Only the session subcommands need the outline and config, so this runs after the
        // announce branch has returned.
        Prepare(o);
        if (pty->parsed()) {
            PtyTransport link;
            // The slave path is printed first so the driver can be pointed at it before any
            // session runs.
            std::cout << link.SlavePath() << std::endl;
            const int status = Serve(o, nullptr, &link);
            // Closing the pseudo-terminal hangs the line up and discards what
            // the host has not read yet (the last acknowledgement): linger.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return status;
        }
        if (server->parsed()) {
            TcpListener listener(port);
            // The bound port is printed, which shows the one chosen when 0 was asked for.
            std::cout << listener.Port() << std::endl;
            // Each session waits for a new connection, for at most the reply timeout.
            return Serve(
                o, [&] { return std::unique_ptr<Transport>(listener.Accept(o.config.replyTimeoutMs)); }, nullptr);
        }
        // Only tcp-client reaches this point. It connects anew for each session.
        return Serve(
            o, [&] { return std::unique_ptr<Transport>(ConnectTcp(host, port, o.config.replyTimeoutMs)); }, nullptr);
    } catch (const std::exception& e) {
        // Exceptions such as a failed listener or a bad shape file give status 2, distinct from
        // the 1 for failed sessions.
        Log(e.what());
        return 2;
    }
}
