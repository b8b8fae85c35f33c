# The client for Windows (included from cmake/windows.cmake): lumetra.exe and
# its module lumetra-gui.dll from the same sources as on Linux, against the
# libraries in ONDEX_WINDOWS_DEPS, with every DLL they need copied beside them.

if(NOT EXISTS ${ONDEX_WINDOWS_DEPS}/toolchain.cmake)
  message(FATAL_ERROR "ONDEX_WINDOWS_DEPS=${ONDEX_WINDOWS_DEPS} is not a Windows libraries' cache "
                      "(bash scripts/windows-deps.sh --path names it; scripts/windows-deps.sh builds it)")
endif()
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh --check
  RESULT_VARIABLE ondex_deps_incomplete OUTPUT_VARIABLE ondex_deps_check ERROR_VARIABLE ondex_deps_check)
if(ondex_deps_incomplete)
  message(WARNING "The Windows libraries' cache is not complete; the client may not configure:\n${ondex_deps_check}")
endif()

# What the cache's own toolchain file adds: its prefix for packages,
# libraries and headers, and pkg-config seeing only its files.
list(APPEND CMAKE_FIND_ROOT_PATH ${ONDEX_WINDOWS_DEPS})
list(PREPEND CMAKE_PREFIX_PATH ${ONDEX_WINDOWS_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} "${ONDEX_WINDOWS_DEPS}/lib/pkgconfig:${ONDEX_WINDOWS_DEPS}/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
# Qt's tools (moc, rcc, lrelease) are the build machine's, of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

include(GNUInstallDirs)
set(ONDEX_UPDATER ON)
add_subdirectory(client)

# Every DLL lumetra.exe loads, listed once: copied beside
# the build's programs here, and read by the installer. Paths relative to the
# cache; nothing comes from PATH.
set(LUMETRA_WINDOWS_DLLS
  bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll
  bin/libcurl.dll bin/libsqlite3.dll bin/libpugixml.dll bin/libsodium-23.dll bin/libdxflib.dll bin/libshp.dll
  bin/libarchive.dll)
set(LUMETRA_WINDOWS_PLUGINS plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll)
# The cache's Qt plugins link the compiler's C++ runtime as DLLs (everything
# of ours links it statically): its three DLLs, from the compiler's folder,
# beside the program, where Qt's plugin loading finds them.
set(LUMETRA_WINDOWS_RUNTIME "")
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name} OUTPUT_VARIABLE found
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(found ${found} REALPATH)
  if(NOT EXISTS ${found})
    message(FATAL_ERROR "the compiler's ${name} was not found (${CMAKE_CXX_COMPILER} -print-file-name)")
  endif()
  list(APPEND LUMETRA_WINDOWS_RUNTIME ${found})
endforeach()
# source|place below the program's folder, for every file deployed.
set(lumetra_deploy_pairs "")
foreach(file ${LUMETRA_WINDOWS_DLLS} ${LUMETRA_WINDOWS_PLUGINS})
  string(REGEX REPLACE "^(bin|plugins)/?" "" below ${file})
  list(APPEND lumetra_deploy_pairs "${ONDEX_WINDOWS_DEPS}/${file}|${below}")
endforeach()
foreach(runtime ${LUMETRA_WINDOWS_RUNTIME})
  get_filename_component(name ${runtime} NAME)
  list(APPEND lumetra_deploy_pairs "${runtime}|${name}")
endforeach()
set(lumetra_deployed "")
set(lumetra_files lumetra.exe)
foreach(pair ${lumetra_deploy_pairs})
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 below)
  set(target_file ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${below})
  get_filename_component(target_dir ${target_file} DIRECTORY)
  add_custom_command(OUTPUT ${target_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${target_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target_file}
    DEPENDS ${source} VERBATIM)
  list(APPEND lumetra_deployed ${target_file})
  list(APPEND lumetra_files ${below})
endforeach()
# The setup program installs the same files.
set_property(GLOBAL PROPERTY LUMETRA_WINDOWS_FILES ${lumetra_files})
add_custom_target(lumetra_deploy ALL DEPENDS ${lumetra_deployed})
add_dependencies(lumetra lumetra_deploy)
