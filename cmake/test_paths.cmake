# ondex_test_paths(<target> <name> <value> [<name> <value> ...])
# Gives a test program or benchmark the folders and programs it uses, as
# test_paths::<name> (tests/support/test_paths.h). The values, which hold the
# tree's own absolute paths, go into one small source file of the target's
# own; its other sources do not depend on where the tree is checked out, and
# the compiler cache serves them to every clone. Values may hold generator
# expressions such as $<TARGET_FILE:ondex>.
function(ondex_test_paths target)
  set(body "// Written by CMake for ${target}.\n#include \"support/test_paths.h\"\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND body "const char test_paths::${name}[] = \"${value}\";\n")
  endwhile()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "${body}")
  target_sources(${target} PRIVATE ${file})
  # Compiled on its own: inside a unity batch it would carry the paths into it.
  set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endfunction()
