#include "links/posix/serial_line.h"

#include <termios.h>

#include <cerrno>

namespace ondex {
namespace {

struct RateCode {
    int rate;
    speed_t code;
};

constexpr RateCode kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},         {200, B200},
    {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},
    {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool RateToCode(int rate, speed_t& code) {
    for (const RateCode& r : kRates) {
        if (r.rate == rate) {
            code = r.code;
            return true;
        }
    }
    return false;
}

}  // namespace

int MakeLineSettings(const LinkParams& params, termios& tio) {
    cfmakeraw(&tio);
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    speed_t speed = 0;
    if (!RateToCode(params.rate, speed)) return EINVAL;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return errno;

    tio.c_cflag &= ~CSIZE;
    switch (params.charLength) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        case 8:
            tio.c_cflag |= CS8;
            break;
        default:
            return EINVAL;
    }

    // Parity is generated and expected, but received bytes are not checked:
    // with error-character replacement off a byte with a parity error is
    // delivered unchanged, which input checking (INPCK) would turn into NUL.
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (params.parity) {
        case 0:
            break;
        case 1:
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 2:
            tio.c_cflag |= PARENB;
            break;
        case 3:
            tio.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 4:
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            return EINVAL;
    }

    // One and a half stop bits do not exist here; two is the nearest.
    switch (params.stopLength) {
        case 0:
            tio.c_cflag &= ~CSTOPB;
            break;
        case 1:
        case 2:
            tio.c_cflag |= CSTOPB;
            break;
        default:
            return EINVAL;
    }

    // Bit 0 (DSR output handshake, DTR handshake) has no equivalent: DTR is
    // simply raised. Bit 1 is RTS/CTS, bit 2 XON/XOFF in both directions.
    if (params.flowCtrl & 0x02) {
        tio.c_cflag |= CRTSCTS;
    } else {
        tio.c_cflag &= ~CRTSCTS;
    }
    if (params.flowCtrl & 0x04) {
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = 0x11;
        tio.c_cc[VSTOP] = 0x13;
    }

    return 0;
}

int ConfigureSerialLine(int fd, const LinkParams& params) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return errno;
    if (const int error = MakeLineSettings(params, tio); error != 0) return error;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
    return 0;
}

}  // namespace ondex
