# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, for
# std::thread). Programs and the DLL link the compiler's runtime statically, so
# nothing but system DLLs is needed beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ONDEX_MINGW_TRIPLE x86_64-w64-mingw32)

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

# Test programs run under Wine.
find_program(ONDEX_WINE NAMES wine wine64)
if(ONDEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDEX_WINE})
endif()
