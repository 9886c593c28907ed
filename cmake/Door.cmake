# keep_door(<target> <folder>...): <target> is above the door (a program, the runtime or
# a player). It gets of the PC only the door (pc_door: pc/include and pc's code to link)
# and, of the source tree, only the folders above the door (the programs', the
# runtime's and the players', through links in the build folder: neither pc/ nor host/
# nor tools/ can be named). Each of its compiles goes through scripts/door-compile.sh,
# which fails it when the compiler took a header of the source tree outside pc/include,
# the target's own folder and the <folder>s given (relative to the source root).
set(DOOR_VIEW ${CMAKE_BINARY_DIR}/above_door)
file(MAKE_DIRECTORY ${DOOR_VIEW})
foreach(dir runtime players textmenu snowfall wavetext)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${DOOR_VIEW}/${dir} SYMBOLIC)
endforeach()

function(keep_door target)
  file(RELATIVE_PATH own ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(folders ${own} ${ARGN})
  list(JOIN folders "," folders)
  set_property(GLOBAL APPEND PROPERTY DOOR_TARGETS ${target})  # for tests/host/start_values_test.cpp
  target_link_libraries(${target} PUBLIC pc_door)
  target_include_directories(${target} PUBLIC ${DOOR_VIEW})
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
    "${PROJECT_SOURCE_DIR}/scripts/door-compile.sh;${PROJECT_SOURCE_DIR};${CMAKE_BINARY_DIR};${folders};--")
endfunction()
