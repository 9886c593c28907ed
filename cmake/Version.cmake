# cmake -DSOURCE_DIR=... -DPROJECT_VERSION=... -DOUTPUT=... -P Version.cmake
# Writes OUTPUT, a header with DOSINTROS_VERSION: the project version and, when
# SOURCE_DIR is a git checkout of its own, what `git describe` says of it. Run at every
# build; the file is written only when the text changes, so a build with no new commit
# rebuilds nothing. The text depends on the commit (and "-dirty") alone, never on the
# time or the place of the build.
cmake_minimum_required(VERSION 3.25)
set(text "${PROJECT_VERSION}")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT} --no-optional-locks -C ${SOURCE_DIR} describe --tags --always --dirty --abbrev=12
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND described)
      string(APPEND text " (git ${described})")
    endif()
  endif()
endif()
set(header "#define DOSINTROS_VERSION \"${text}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL header)
  file(WRITE ${OUTPUT} "${header}")
endif()
