// webshopsim: the reference webshop services on loopback, for demos and tests.
#include "reference_webshop.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

namespace {
// Written only by the signal handler and polled by the main loop; volatile sig_atomic_t is the
// type a handler may write.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reference webshop services (B2B and calculation) on 127.0.0.1"};
    int port = 0;
    webshopsim::ReferenceWebshop::Options options;
    bool refuse = false;
    std::string status = "OK";
    int delayMs = 0;
    // With 0 the server picks a free port, and the chosen one appears in the URL printed on
    // stdout.
    app.add_option("--port", port, "TCP port (0: any free port)");
    app.add_option("--db", options.databasePath, "SQLite file for the uploads (default: in memory)");
    app.add_option("--cert", options.certificateFile, "PEM certificate: serve HTTPS")
        ->needs(app.add_option("--key", options.keyFile, "PEM private key"));
    app.add_option("--connect-updates", options.connectUpdatesAnswer, "Answer of GetConnectUpdates: host;user;password");
    app.add_flag("--refuse", refuse, "Refuse every upload");
    app.add_option("--status", status, "Answer of CheckStatus (default OK)");
    app.add_option("--delay", delayMs, "Wait this many milliseconds before each answer");
    CLI11_PARSE(app, argc, argv);

    try {
        webshopsim::ReferenceWebshop shop(options);
        shop.SetRefuseUploads(refuse);
        shop.SetStatusAnswer(status);
        shop.SetDelay(std::chrono::milliseconds(delayMs));
        // Start returns 0 when the server cannot be set up or the port cannot be bound.
        if (shop.Start(port) == 0) {
            std::cerr << "webshopsim: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        // Handlers go in only after the server runs, so an earlier Ctrl-C still ends the process
        // the default way.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::cout << shop.BaseUrl() << std::endl;
        while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Leaving the try block destroys shop, which stops the server thread and closes the
        // database.
        std::cout << shop.Uploads().size() << " uploads received" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "webshopsim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
