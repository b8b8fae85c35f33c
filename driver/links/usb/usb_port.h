#pragma once
// The USB ports of the GT tracers. USB transfers are message-oriented, so a
// port collects the pieces of an OMA message the protocol writes one by one
// and sends the whole message in one transfer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondex::usb {

// The last error of a port goes to this file (only the last one stays).
inline constexpr char kLastErrorFile[] = "USB_LastError.log";

class UsbPort {
public:
    virtual ~UsbPort() = default;
    virtual void Close() = 0;
    // Bytes read, 0 on a time-out or failure (the protocol takes it as a
    // time-out; the failure is in the error log).
    virtual int Read(std::uint8_t* buffer, int n) = 0;
    // Collects or sends; the count the collection rule says.
    virtual int Write(const std::uint8_t* data, int n) = 0;

    // Writes the text and CR LF to the error log, clears ok, keeps the text.
    void SetError(const std::string& text);
    const std::string& errorText() const { return errorText_; }
    bool ok() const { return ok_; }

protected:
    bool ok_ = false;

private:
    std::string errorText_;
};

// The send collection rule, with the framing bytes FS and GS as the port
// sees them.
class SendCollector {
public:
    enum class Step { Nothing, Started, SentAtOnce, Appended, AppendedAndSent };
    struct Outcome {
        Step step = Step::Nothing;
        // What to send now, in one transfer (empty: nothing).
        std::string send;
    };
    SendCollector(std::uint8_t fs, std::uint8_t gs) : fs_(fs), gs_(gs) {}
    Outcome Push(std::string_view data);

private:
    std::uint8_t fs_, gs_;
    std::string buffer_;
};

// The count Write returns: n while collecting, else the transfer's count.
int CollectedCount(const SendCollector::Outcome& o, int n, int transferred);

}  // namespace ondex::usb
