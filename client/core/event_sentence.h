#pragma once
#include <QString>

#include <string_view>

namespace lumetra {

// What a driver event means, in one short sentence of the user's language;
// the driver's own texts are English and differ between tracer families.
QString EventSentence(int code, std::string_view text);

// An event as the log memo shows it: the driver's text with its code, after
// the sentence when the user's language is not the driver's.
QString EventMemoLine(int code, std::string_view text);

}  // namespace lumetra
