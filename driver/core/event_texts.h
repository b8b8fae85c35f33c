#pragma once

namespace ondex {

// The text an event code stands for: the control's own texts, the usual
// text of a driver's code, or the meaning of its code range. Never null.
const char* EventText(int code);

}  // namespace ondex
