# Adds every folder of the calling directory that has a CMakeLists.txt, one
# folder per area. The areas named after CLIENT need the client and are left
# out of a build without it.
function(ondex_add_area_dirs)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" CLIENT)
  file(GLOB area_dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${area_dirs})
    get_filename_component(area ${dir} NAME)
    if(area IN_LIST arg_CLIENT AND NOT ONDEX_CLIENT)
      continue()
    endif()
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
