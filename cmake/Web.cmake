# The web page's build, with Debian's emscripten (scripts/build-web.sh): pc/, runtime/,
# players/ and the three programs as they are, over the page's front end (host/web/).
# WEB_DEPS holds the libraries built for the web from Debian's source packages.
set(WEB_DEPS "" CACHE PATH "the libraries built for the web (scripts/build-web.sh)")
if(NOT EXISTS ${WEB_DEPS}/lib/libsoxr.a)
  message(FATAL_ERROR "WEB_DEPS: no libraries built for the web in '${WEB_DEPS}' (./scripts/build-web.sh builds them)")
endif()
# The C++ exceptions that end a run (the program's exit, the host's stop) cross program code.
# (The browser's own exceptions would spare the calls through JavaScript that these
# cost, but Asyncify in Debian's emscripten takes no code that catches them.)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Optimised across files (the devices' ports and the machine's clock are small calls
# made often), with the browser's 128-bit vectors for the loops over samples and pixels.
add_compile_options(-flto -msimd128)
add_link_options(-flto -msimd128)
# Named as the Linux build's pkg-config targets are, so that the layers link them alike.
function(web_library name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs ${WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  target_link_libraries(PkgConfig::${name} INTERFACE ${libs})
  target_include_directories(PkgConfig::${name} INTERFACE ${WEB_DEPS}/include)
endfunction()
web_library(SOXR soxr)
web_library(PNG png16 z)

include(cmake/Embed.cmake)
include(cmake/Door.cmake)
# the layers as the Linux build has them, with the page's front end for host/
foreach(layer text tools pc host/core host/web runtime players/opl players/midi players/rad textmenu snowfall wavetext)
  add_subdirectory(${layer})
endforeach()
