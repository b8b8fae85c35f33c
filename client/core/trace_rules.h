#pragma once
#include "core/current_shape.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// What the trace event handler does with each event, and the conversion of
// the driver's output into the current shape. No widgets here.

// Events that leave no memo line: protocol traces, the opening of the port,
// session steps and message-link chatter.
bool MemoShowsEvent(int code);
// text + " ( " + code + " ) ", cut to 255 characters (UTF-8 text, cut
// between characters).
std::string MemoLine(int code, std::string_view text);
// The success of a job (9), or an earlier driver's 15 reporting
// "successfully": the shape can be fetched.
bool EventDeliversShape(int code, std::string_view text);

// Distance between lenses from characters 9-12 of the compact text, in mm.
double DistanceFromCompact(std::string_view traceText0);
// The open range the distance prompt accepts: above 0 and below 30 mm.
inline bool DistanceAccepted(double mm) { return mm > 0 && mm < 30; }

// Why the fetched output cannot be used; nullopt when it can.
struct FetchProblem {
    const char* caption;
    const char* message;
};
std::optional<FetchProblem> CheckShapeOutput(std::string_view shapeOmaHex);

// The conversion of a fetched shape (GetData 100, scrambled hex) with its
// distance between lenses into the current shape: normalised binary OMA,
// both sides as points, the box of the right side and the web OMA text.
// traceText0 is stored as given. The first web text (the ASCII form of the
// binary OMA) is returned for the log; the second one is kept.
std::string ConvertTraceOutput(const std::string& traceText0, std::string_view shapeOmaHex, double lensDistance,
                               CurrentShape& shape);

// The box line of the command line: "A=<mm> B=<mm> DBL=<mm>".
std::string BoxLine(const CurrentShape& shape);

}  // namespace lumetra
