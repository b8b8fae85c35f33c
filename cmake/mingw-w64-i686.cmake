# Cross build for 32-bit Windows with Debian's mingw-w64: the DLL that 32-bit
# host programs load in-process.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ONDEX_MINGW_TRIPLE i686-w64-mingw32)
# SSE2 arithmetic instead of the x87 unit: doubles round as on x86-64, so the
# outputs are the same bytes on every build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
