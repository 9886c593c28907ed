# cmake -DIN=PAGE.1.in -DFRAGMENTS=DIR -DVERSION=V -DMODULE_DIR=DIR -DMODULES_FROM_PROGRAMS=PATH
#       -DOUT=PAGE.1 [-DGZ_ONLY=YES] -P ManPage.cmake
# A manual page from its source: each line @NAME@ is the fragment DIR/name.roff (the
# front end's part, the same in every page), @VERSION@ the version, @MODULE_DIR@ the
# folder the modules are installed in and @MODULES_FROM_PROGRAMS@ the same seen from the
# programs' folder. Writes OUT and, compressed as Debian installs manual pages, OUT.gz
# (no name or time stamp inside); with GZ_ONLY, OUT.gz alone.
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} page)
foreach(fragment options exit-status files)
  string(TOUPPER ${fragment} name)
  string(REPLACE "-" "_" name ${name})
  file(READ ${FRAGMENTS}/${fragment}.roff ${name})
  string(REPLACE "@${name}@\n" "${${name}}" page "${page}")
endforeach()
foreach(value VERSION MODULE_DIR MODULES_FROM_PROGRAMS)
  string(REPLACE "@${value}@" "${${value}}" page "${page}")
endforeach()
if(page MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "${IN}: no fragment for ${CMAKE_MATCH_0}")
endif()
file(WRITE ${OUT} "${page}")
execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${OUT}: ${failed}")
endif()
if(GZ_ONLY)
  file(REMOVE ${OUT})
endif()
