// vendorsim: plays a tracer of one of the makers' own protocols against the
// driver, over a pseudo-terminal or TCP.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <thread>

#include "vendor_sim.h"

namespace {

// Goes to stderr so that stdout carries only the device path or port printed below, which a
// calling script reads.
void Log(const std::string& text) { std::cerr << "vendorsim: " << text << std::endl; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Vendor protocol tracer simulator"};
    app.require_subcommand(1);
    vendorsim::Config config;
    // The option values land in these strings, restricted by the checks below, and become enums
    // only after parsing.
    std::string family = "nidek", fault = "none", eyes = "both", shape = "frame";
    int sessions = 1, port = 0;
    std::string host = "127.0.0.1";

    // Every subcommand gets the same options, all bound to the same variables, so whichever
    // subcommand is parsed fills one shared config.
    const auto common = [&](CLI::App& sub) {
        sub.add_option("--family", family, "tracer family")
            ->check(CLI::IsMember({"nidek", "nidek-lan", "x92", "weco", "gt1000", "fd80", "excelon"}));
        sub.add_option("--shape", shape, "generated outline")->check(CLI::IsMember({"circle", "ellipse", "rect", "frame"}));
        sub.add_option("--eyes", eyes, "eyes traced")->check(CLI::IsMember({"right", "left", "both"}));
        sub.add_flag("--pattern", config.pattern, "a pattern instead of a frame");
        sub.add_option("--fault", fault, "misbehaviour")
            ->check(CLI::IsMember({"none", "silence", "garbage", "short", "drop", "error", "cancel", "bad-sum"}));
        sub.add_option("--fault-step", config.faultStep, "dialogue step of the fault (from 0)");
        sub.add_option("--error-number", config.errorNumber, "error the tracer reports with --fault error");
        sub.add_flag("--notice-first", config.noticeFirst, "X92: a status answer before the job");
        sub.add_option("--start-delay-ms", config.startDelayMs, "Weco, Excelon: wait before sending unasked");
        sub.add_option("--sessions", sessions, "sessions to serve")->check(CLI::Range(1, 1000000));
        sub.add_option("--reply-timeout", config.replyTimeoutMs, "longest wait for the host, ms");
    };
    auto* pty = app.add_subcommand("pty", "serve a pseudo-terminal; prints the device to use as BRELOONDEX_COM<n>");
    common(*pty);
    auto* server = app.add_subcommand("tcp-server", "wait for the driver to connect (its active role, Port 99)");
    common(*server);
    server->add_option("--port", port, "TCP port on 127.0.0.1 (0 picks one and prints it)");
    auto* client = app.add_subcommand("tcp-client", "connect to the driver (its passive role, Port 98)");
    common(*client);
    client->add_option("--port", port, "driver's TCP port")->required();
    client->add_option("--host", host, "driver's address");
    // Returns from main on a parse error or help request, with the exit code CLI11 chooses.
    CLI11_PARSE(app, argc, argv);

    vendorsim::ParseFamily(family, config.family);
    vendorsim::ParseFault(fault, config.fault);
    vendorsim::ParseEyes(eyes, config.eyes);
    tracersim::ShapeKind kind = tracersim::ShapeKind::Frame;
    tracersim::ParseShapeKind(shape, kind);
    // The outline is built once and shared by every session served.
    config.outline = tracersim::MakeOutline(kind, 1000);

    int failures = 0;
    // n counts from 0 but the log counts from 1, so the first session logs "session 1 complete";
    // an incomplete session only counts a failure and serving goes on.
    const auto serve = [&](tracersim::Transport& link, int n) {
        const vendorsim::Result r = vendorsim::RunSession(config, link, Log);
        if (r.completed)
            Log("session " + std::to_string(n + 1) + " complete");
        else
            ++failures;
    };
    try {
        if (pty->parsed()) {
            // One pseudo-terminal serves all sessions, so the host keeps the device path printed
            // once.
            tracersim::PtyTransport link;
            std::cout << link.SlavePath() << std::endl;
            for (int n = 0; n < sessions; ++n) serve(link, n);
            // Closing the pseudo-terminal discards what the host has not read yet.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        } else if (server->parsed()) {
            tracersim::TcpListener listener(port);
            // With --port 0 this prints the port actually picked.
            std::cout << listener.Port() << std::endl;
            for (int n = 0; n < sessions; ++n) {
                auto link = listener.Accept(config.replyTimeoutMs);
                // The comma operator logs first and then returns 1, skipping any sessions still to
                // be served.
                if (!link) return Log("no connection"), 1;
                serve(*link, n);
            }
        } else {
            for (int n = 0; n < sessions; ++n) {
                // A fresh connection for each session, which ConnectTcp keeps retrying for up to
                // the reply timeout.
                auto link = tracersim::ConnectTcp(host, port, config.replyTimeoutMs);
                if (!link) return Log("no connection"), 1;
                serve(*link, n);
            }
        }
    } catch (const std::exception& e) {
        Log(e.what());
        return 2;
    }
    // 0 only when every session was completed.
    return failures == 0 ? 0 : 1;
}
