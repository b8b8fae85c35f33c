#include "sources/shapelib_hooks.h"

namespace lumetra {

// The default hooks would open names in the ANSI code page; these convert
// from UTF-8 and open through _wfopen.
void SetupFileHooks(SAHooks* hooks) { SASetupUtf8Hooks(hooks); }

}  // namespace lumetra
