# Shared part of the mingw-w64 toolchain files (posix threads, for
# std::thread). ONDEX_MINGW_TRIPLE names the target. Programs and the DLL link
# the compiler's runtime statically, so nothing but system DLLs is needed
# beside them.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ONDEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDEX_MINGW_TRIPLE}-windres)
find_program(ONDEX_WIDL NAMES ${ONDEX_MINGW_TRIPLE}-widl widl)

set(CMAKE_FIND_ROOT_PATH /usr/${ONDEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine; its loader starts 32-bit and 64-bit programs alike.
find_program(ONDEX_WINE NAMES wine wine64)
if(ONDEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDEX_WINE})
endif()
