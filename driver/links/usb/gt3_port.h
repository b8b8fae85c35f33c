#pragma once
// The GT3000's USB port, through the tracer maker's library loaded at run
// time. The library's file name is the setting BRELOONDEX_GT3_LIBRARY
// (default "libgt3_usb.so", found on the library path).
#include <array>
#include <cstdint>
#include <string>

#include "links/usb/usb_port.h"

namespace ondex::usb {

inline constexpr char kGt3LibraryVariable[] = "BRELOONDEX_GT3_LIBRARY";
inline constexpr char kGt3DefaultLibrary[] = "libgt3_usb.so";

// The library's calls this port uses; the device block is the library's.
struct Gt3Calls {
    int (*open)(int, int, void*) = nullptr;
    int (*close)(void*) = nullptr;
    int (*readData)(void*, void*, int) = nullptr;
    int (*writeData)(void*, const void*, int) = nullptr;
    int (*resetDevice)(void*) = nullptr;
};

class Gt3Port final : public UsbPort {
public:
    // Loads the library, binds its calls and opens the device; ok() tells.
    Gt3Port();
    ~Gt3Port() override;
    void Close() override;
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* data, int n) override;

private:
    void* library_ = nullptr;
    Gt3Calls calls_;
    std::array<std::uint8_t, 652> device_{};
    SendCollector collector_{0x1C, 0x1D};
    bool open_ = false;
};

}  // namespace ondex::usb
