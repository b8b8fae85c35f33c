#pragma once

namespace lumetra::cli {

// Standard input and output carry bytes as they are: OMA text with its CR LF
// line ends, hex forms, pictures. Windows' C runtime would otherwise turn
// every LF written into CR LF and drop CRs read.
void UseBinaryStandardStreams();

}  // namespace lumetra::cli
