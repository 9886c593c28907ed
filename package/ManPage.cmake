# cmake -DIN=PAGE.1.in -DFRAGMENTS=DIR -DVERSION=V -DOUT=PAGE.1 -P ManPage.cmake
# A manual page from its source: each line @NAME@ is the fragment DIR/name.roff (the
# front end's part, the same in every page), @VERSION@ the version. Writes OUT and,
# compressed as Debian installs manual pages, OUT.gz (no name or time stamp inside).
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} page)
foreach(fragment options exit-status files)
  string(TOUPPER ${fragment} name)
  string(REPLACE "-" "_" name ${name})
  file(READ ${FRAGMENTS}/${fragment}.roff ${name})
  string(REPLACE "@${name}@\n" "${${name}}" page "${page}")
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
if(page MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "${IN}: no fragment for ${CMAKE_MATCH_0}")
endif()
file(WRITE ${OUT} "${page}")
execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${OUT}: ${failed}")
endif()
