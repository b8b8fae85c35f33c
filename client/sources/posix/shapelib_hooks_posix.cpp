#include "sources/shapelib_hooks.h"

namespace lumetra {

// fopen takes the UTF-8 bytes as they are.
void SetupFileHooks(SAHooks* hooks) { SASetupDefaultHooks(hooks); }

}  // namespace lumetra
