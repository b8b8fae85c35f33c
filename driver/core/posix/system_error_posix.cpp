#include <cstring>

#include "core/system_error.h"

namespace ondex {

std::string SystemErrorText(int error) {
    char text[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    return strerror_r(error, text, sizeof text);
}

}  // namespace ondex
