#pragma once
// A trace job of a vendor tracer type through the C interface, against the
// family's simulated tracer on a pseudo-terminal or loopback TCP.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "e2e_host.h"
#include "support/temp_dir.h"
#include "vendor_sim.h"

namespace e2e {

// The compact text (GetData 0) split into its numbers.
struct Compact {
    int hbox = 0, vbox = 0, dbl = 0;
    std::vector<int> coarse;  // 128 radii
};
Compact ParseCompact(const std::string& text);

class VendorJob {
public:
    enum class Wire { Pty, TcpActive };
    VendorJob(int tracerType, vendorsim::Config config, Wire wire = Wire::Pty);
    ~VendorJob();

    Host& host() { return host_; }
    // Starts the job and the tracer; the tracer starts once the driver
    // raised `startEvent` (0: at once), with `startText` when given.
    void Start(int startEvent = 0, const std::string& startText = "");
    // Waits for the end of the job and of the tracer session.
    bool Finish(double limitSeconds = 60);
    // Finish, and the tracer's session ran to its end; the events (and the
    // tracer's error) when not.
    ::testing::AssertionResult Completed();
    const vendorsim::Result& result() const { return result_; }
    std::string Events() const { return host_.Dump(); }

private:
    ondex::test::ScopedTempDir dir_;
    int type_;
    vendorsim::Config config_;
    Wire wire_;
    std::unique_ptr<tracersim::PtyTransport> pty_;
    std::unique_ptr<tracersim::TcpListener> listener_;
    std::mutex tcpMutex_;
    std::unique_ptr<tracersim::Transport> tcp_;
    void InterruptTracer();
    std::future<vendorsim::Result> sim_;
    vendorsim::Result result_;
    Host host_;
};

// Readable parts of parameterised test names.
std::string NameOf(vendorsim::Eyes eyes);
std::string NameOf(vendorsim::Fault fault);

// A job ended by Stop: cancelled, not failed, and no shape.
void ExpectCancelled(const Host& host);

// Radii at the 128 coarse directions, as the tracer measured them:
// entry k is the first of `radii` whose direction falls into sector k.
std::vector<int> CoarseOf(const std::vector<int>& radii);

// The outline's radius at `angle` (radians, any turn), interpolated
// between the neighbouring samples of `r` (equal steps round the turn).
double RadiusAt(const std::vector<int>& r, double angle);

}  // namespace e2e
