#pragma once
#include <termios.h>

#include "core/link.h"

namespace ondex {

// Turns the settings into raw-mode terminal settings on top of `tio`.
// Returns 0 or EINVAL for a value the line cannot take.
int MakeLineSettings(const LinkParams& params, termios& tio);

// Puts the open terminal into raw mode with the rate, data bits, parity, stop
// bits and flow control of the settings. Returns 0 or the system error number.
int ConfigureSerialLine(int fd, const LinkParams& params);

}  // namespace ondex
