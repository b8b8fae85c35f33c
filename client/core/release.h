#pragma once

namespace lumetra {

// The running release, "DD.MM.YYYY": shown by the window and compared by the
// update check.
inline constexpr char kReleaseDate[] = "26.08.2025";

}  // namespace lumetra
