#pragma once
#include <shapefil.h>

namespace lumetra {

// shapelib's file hooks for names as the client keeps them (UTF-8).
void SetupFileHooks(SAHooks* hooks);

}  // namespace lumetra
