#include "app/standard_streams.h"

namespace lumetra::cli {

// The streams are binary already.
void UseBinaryStandardStreams() {}

}  // namespace lumetra::cli
