#pragma once
#include <memory>
#include <string>

namespace tracersim {

// The tracer's end of a connection to the driver.
class Transport {
public:
    virtual ~Transport();
    // One byte within timeoutMs: 0..255, kTimeout or kClosed.
    int ReadByte(int timeoutMs);
    // Writes all bytes; false when the connection is gone.
    bool Write(const std::string& bytes);
    // Drops the connection (the tracer is switched off or unplugged).
    virtual void Drop() = 0;
    // Makes every wait end at once; may be called from any thread.
    void Interrupt();
    // Waits until the host has the line open; false when it did not open it
    // within timeoutMs. A connection is open once it exists.
    virtual bool WaitForPeer(int timeoutMs);
    // Waits until the host has closed the line, at most timeoutMs; whatever
    // it sends meanwhile is read and dropped.
    virtual void WaitForHangUp(int timeoutMs);

    static constexpr int kTimeout = -1;
    static constexpr int kClosed = -2;

protected:
    Transport();
    // The descriptor data flows through; -1 once dropped.
    virtual int Fd() const = 0;
    // A pseudo-terminal master reads nothing while no slave is open: wait then.
    virtual bool WaitWhenHungUp() const { return false; }
    bool Interrupted() const;

private:
    int interruptFd_ = -1;
    unsigned char buffer_[4096] = {};
    int pos_ = 0;
    int len_ = 0;
};

// A pseudo-terminal whose slave the driver opens by name.
class PtyTransport final : public Transport {
public:
    PtyTransport();
    ~PtyTransport() override;
    const std::string& SlavePath() const { return slavePath_; }
    void Drop() override;
    // The master sees the host open and close the slave only while the
    // transport lets go of its own slave handle, which it does during these
    // waits. After a session, the next wait for the host first lets that host
    // close its line (at most 2 s).
    bool WaitForPeer(int timeoutMs) override;
    void WaitForHangUp(int timeoutMs) override;

protected:
    int Fd() const override { return master_; }
    bool WaitWhenHungUp() const override { return true; }

private:
    bool HungUp() const;
    // With the own slave handle closed: waits for the host's hang-up.
    void AwaitHangUp(int timeoutMs) const;
    void ReleaseSlave();
    void HoldSlave();

    int master_ = -1;
    int slave_ = -1;
    bool hostSeen_ = false;
    std::string slavePath_;
};

// A TCP connection: accepted from a listening socket or made to the driver.
class TcpTransport final : public Transport {
public:
    explicit TcpTransport(int connectedFd);
    ~TcpTransport() override;
    void Drop() override;

protected:
    int Fd() const override { return fd_; }

private:
    int fd_;
};

// A loopback listening socket (port 0 picks a free one).
class TcpListener {
public:
    explicit TcpListener(int port);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    int Port() const { return port_; }
    // Waits up to timeoutMs for the driver; null when none came.
    std::unique_ptr<TcpTransport> Accept(int timeoutMs);

private:
    int fd_ = -1;
    int port_ = 0;
};

// Connects to host:port, retrying until timeoutMs passed; null on failure.
std::unique_ptr<TcpTransport> ConnectTcp(const std::string& host, int port, int timeoutMs);

// Sends one UDP datagram to host:port.
bool SendDatagram(const std::string& host, int port, const std::string& payload);

}  // namespace tracersim
