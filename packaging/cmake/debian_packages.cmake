# The Debian packages, one per install component (`cpack -G DEB` in the build
# folder, or the target `package`). Configure with -DCMAKE_INSTALL_PREFIX=/usr
# for packages (the preset "package" does).
set(ONDEX_MAINTAINER "The BreloOndex and Lumetra authors <maintainers@brelo.example>"
  CACHE STRING "Maintainer field of the Debian packages")

# Every package carries the licence as its copyright file and a changelog;
# both go only into the packages, not into a plain installation.
set(ondex_deb_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
execute_process(COMMAND date -u -d "${LUMETRA_RELEASE_ISO}" "+%a, %d %b %Y 00:00:00 +0000"
  OUTPUT_VARIABLE ONDEX_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog.in ${ondex_deb_dir}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright.in ${ondex_deb_dir}/copyright @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${ondex_deb_dir}/changelog.gz
  COMMAND ${GZIP} -9nc ${ondex_deb_dir}/changelog > ${ondex_deb_dir}/changelog.gz
  DEPENDS ${ondex_deb_dir}/changelog VERBATIM)
add_custom_target(ondex_deb_changelog ALL DEPENDS ${ondex_deb_dir}/changelog.gz)

set(ondex_deb_components library development ondex simulators)
if(ONDEX_CLIENT)
  list(APPEND ondex_deb_components lumetra)
endif()
set(ondex_deb_name_library libbreloondex${PROJECT_VERSION_MAJOR})
set(ondex_deb_name_development libbreloondex-dev)
set(ondex_deb_name_ondex ondex)
set(ondex_deb_name_lumetra lumetra)
set(ondex_deb_name_simulators breloondex-simulators)
foreach(component ${ondex_deb_components})
  install(FILES ${ondex_deb_dir}/copyright ${ondex_deb_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ondex_deb_name_${component}}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME breloondex)
set(CPACK_PACKAGE_VENDOR "The BreloOndex and Lumetra authors")
set(CPACK_PACKAGE_CONTACT "${ONDEX_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ondex_deb_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Dependencies on other libraries are computed by dpkg-shlibdeps; our own
# library is found in the build tree and named through the component
# dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/driver)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The library package tells dpkg-shlibdeps of other packages what to depend
# on (its shlibs file), and has the dynamic linker's cache refreshed by a
# trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)

foreach(component ${ondex_deb_components})
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${ondex_deb_name_${component}})
endforeach()

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "frame tracer driver library
BreloOndex reads the outline of a spectacle frame, pattern or demo lens from
a frame tracer over a serial port, TCP/IP or USB, speaking OMA or the
tracer maker's own protocol, and converts it into OMA text and other
formats. Hosts use it through a small C interface: properties, Start,
Stop, GetData, SetData and one event.
.
This package holds the shared library and the udev rule that gives the
user at the seat access to USB tracers.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "frame tracer driver library - development files
BreloOndex reads the outline of a spectacle frame from a frame tracer and
converts it into OMA text and other formats.
.
This package holds the C header breloondex.h, the pkg-config file
breloondex.pc and the CMake package BreloOndex with the imported target
BreloOndex::BreloOndex.")

set(CPACK_DEBIAN_ONDEX_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_ONDEX_DEPENDS library)
set(CPACK_COMPONENT_ONDEX_DESCRIPTION "command-line host of the BreloOndex frame tracer driver
ondex sets the properties of the BreloOndex tracer driver, runs one trace
job or imports a stored text, and prints the driver's events and the
traced shape as OMA text or another output format. It lists the tracer
types the driver serves and the tracers that announce themselves on the
LAN.")

set(CPACK_DEBIAN_SIMULATORS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_SIMULATORS_DESCRIPTION "simulated frame tracers for tests and demonstrations
tracersim plays a frame tracer's side of the OMA protocol on a
pseudo-terminal or over loopback TCP, with a choice of shapes, data
formats and faults; vendorsim plays the tracers that speak their maker's
own protocol. With the client built, webshopsim serves the webshop's
SOAP services on loopback.")

set(CPACK_DEBIAN_LUMETRA_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_LUMETRA_DEPENDS library)
set(CPACK_COMPONENT_LUMETRA_DESCRIPTION "desktop client for frame tracers and the lens webshop
Lumetra reads the outline of a spectacle frame from a frame tracer through
the BreloOndex driver, imports it from a shape file or an order database,
or lets the user draw it with a tablet pen or the mouse. It shows the shape
with its box measures and uploads it to the supplier's webshop. Opening an
OMA shape file shows it in the main window.")

include(CPack)
