# Writes breloondex.pc at install time, for the prefix actually installed to
# (cmake --install --prefix DIR, or the packages' /usr).
foreach(var LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${ONDEX_${var}}")
    set(ONDEX_PC_${var} "${ONDEX_${var}}")
  else()
    set(ONDEX_PC_${var} "\${prefix}/${ONDEX_${var}}")
  endif()
endforeach()
set(ONDEX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
configure_file("${ONDEX_PC_TEMPLATE}" "${ONDEX_PC_OUTPUT}" @ONLY)
