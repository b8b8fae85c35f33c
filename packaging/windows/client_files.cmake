# The client's files for the setup program: writes an NSIS header with the
# macros ClientFilesInstall (each file into its folder below $INSTDIR) and
# ClientFilesRemove (each file by name, then its folders when empty, deepest
# first), from a list of paths relative to the folder of lumetra.exe.
#   lumetra_client_nsh(<out.nsh> <path>...)
# The paths name files below ${CLIENT_DIR}, which makensis gets as a define.
# As a script: cmake -DOUT=<out.nsh> -DFILES="lumetra.exe;platforms/qwindows.dll" -P client_files.cmake
function(lumetra_client_nsh out)
  set(install "")
  set(remove "")
  set(folders "")
  set(current "<none>")
  foreach(file IN LISTS ARGN)
    string(REPLACE "\\" "/" file "${file}")
    if(file MATCHES "(^|/)\\.\\.?(/|$)" OR IS_ABSOLUTE "${file}" OR file MATCHES "[\"$]")
      message(FATAL_ERROR "client file ${file}: not a plain path below the folder of lumetra.exe")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows "${file}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    if(NOT folder STREQUAL current)
      if(folder STREQUAL "")
        string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
      else()
        string(APPEND install "  SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
      endif()
      set(current "${folder}")
    endif()
    string(APPEND install "  File \"\${CLIENT_DIR}/${file}\"\n")
    string(APPEND remove "  Delete \"$INSTDIR\\${windows}\"\n")
    # Every folder on the way, for RMDir.
    while(NOT folder STREQUAL "")
      list(APPEND folders "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # Deepest first: sorted descending, a folder comes before its parent.
  list(SORT folders ORDER DESCENDING)
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" folder "${folder}")
    string(APPEND remove "  RMDir \"$INSTDIR\\${folder}\"\n")
  endforeach()
  file(WRITE "${out}" "; Made by client_files.cmake: the client's files.\n"
    "!macro ClientFilesInstall\n${install}!macroend\n!macro ClientFilesRemove\n${remove}!macroend\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT OUT OR NOT FILES)
    message(FATAL_ERROR "usage: cmake -DOUT=<out.nsh> -DFILES=<list> -P client_files.cmake")
  endif()
  lumetra_client_nsh("${OUT}" ${FILES})
endif()
