# The Windows build, included from the top-level CMakeLists.txt when the
# target is Windows (toolchains cmake/mingw-w64-x86_64.cmake and
# cmake/mingw-w64-i686.cmake).

# CLI11 is header-only; its Debian headers sit in /usr/include/CLI, beside the
# Linux C library's headers, which a cross build must not see. Point at a
# directory that holds only them.
set(ondex_cli11_dir ${CMAKE_BINARY_DIR}/cli11-include)
if(NOT EXISTS ${ondex_cli11_dir}/CLI)
  file(MAKE_DIRECTORY ${ondex_cli11_dir})
  file(CREATE_LINK /usr/include/CLI ${ondex_cli11_dir}/CLI SYMBOLIC)
endif()
add_library(ondex_cli11 INTERFACE)
target_include_directories(ondex_cli11 SYSTEM INTERFACE ${ondex_cli11_dir})
add_library(CLI11::CLI11 ALIAS ondex_cli11)

# mingw-w64 declares the POSIX thread-safe time functions (localtime_r) on request.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# Windows headers: no min/max macros, Unicode entry points by default, M_PI.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE _USE_MATH_DEFINES)

enable_language(C RC)
# Programs, the DLL and the tests side by side, so that Wine finds the DLL.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_subdirectory(driver)
add_subdirectory(tools)

# The client, lumetra.exe, 64-bit only, against the Windows libraries' cache
# that scripts/windows-deps.sh builds once per machine.
set(ONDEX_WINDOWS_DEPS "" CACHE PATH
  "The Windows libraries' cache (bash scripts/windows-deps.sh --path); the client is built when it is given")
set(ondex_windows_client OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND ONDEX_WINDOWS_DEPS)
  include(cmake/windows_client.cmake)
  set(ondex_windows_client ON)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  message(STATUS "Lumetra (lumetra.exe) is not built: the driver alone. For the client give the Windows libraries' "
                 "cache: -DONDEX_WINDOWS_DEPS=$(bash scripts/windows-deps.sh --path) (built by scripts/windows-deps.sh)")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_subdirectory(packaging/windows)
endif()

if(ONDEX_TESTS)
  enable_testing()
  # GoogleTest from its Debian source package, built for the target.
  set(ONDEX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ONDEX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  add_subdirectory(tests/windows)
endif()
