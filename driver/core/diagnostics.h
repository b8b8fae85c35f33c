#pragma once
// The control's diagnostic switches, read here and nowhere else. Each is a
// value or a marker file a service technician sets to look inside a job;
// docs/host-guide.md has them in a table.
#include <string_view>

namespace ondex::diagnostics {

// "debugON.txt" in the configuration folder: debug level 3 from the control's
// creation and from each Start.
inline constexpr std::string_view kDebugMarker = "debugON.txt";
inline constexpr int kMarkerDebugLevel = 3;
bool DebugMarkerPresent();

// A TracerTyp above this replays the stored text "SetData.bin" (UTF-16LE)
// through SetData with the format TracerTyp - kReplayTypeBase, instead of a job.
inline constexpr int kReplayTypeBase = 1000;
inline constexpr std::string_view kReplayFile = "SetData.bin";
inline bool ReplaysStoredText(int tracerTyp) { return tracerTyp > kReplayTypeBase; }

// A StopLength above 10 carries the debug level in its tens digit; the job
// keeps the units digit as its stop bits.
struct StopLengthSwitch {
    short stopLength;
    int debugLevel;  // -1: the value carried none
};
StopLengthSwitch SplitStopLength(short stopLength);

// FlowCtrl 4 (XON/XOFF as the settings forms number it) is taken as 3.
inline short JobFlowCtrl(short flowCtrl) { return flowCtrl == 4 ? short{3} : flowCtrl; }

// Output types that no builder makes: the compact text (0), the received
// bytes as scrambled hex (1) and a fixed test text (102).
inline constexpr short kCompactOutput = 0;
inline constexpr short kRawScrambledOutput = 1;
inline constexpr short kTestTextOutput = 102;

// "noCRC.txt" (or "NoCRC.txt") in the configuration folder: the OMA drivers that
// allow it send without CRC.
bool NoCrcMarkerPresent();

}  // namespace ondex::diagnostics
