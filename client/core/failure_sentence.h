#pragma once
#include "core/failure_text.h"

#include <QString>

namespace lumetra {

// One sentence in the user's language: what failed, where, and what to do.
QString FailureSentence(const FailureFacts& facts, const FailureDescription& description);

}  // namespace lumetra
