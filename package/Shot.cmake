# cmake -DPROGRAM=... -DUNTIL=WHEN -DOUT=SHOT.png [-DKEYS=SCRIPT] -P Shot.cmake
# The picture a program shows at WHEN, taken headless; the run ends there (status 124).
cmake_minimum_required(VERSION 3.25)
set(args --headless --no-config --until=${UNTIL} --screenshot=exit:${OUT})
if(KEYS)
  list(APPEND args --keys=${KEYS})
endif()
execute_process(COMMAND ${PROGRAM} ${args} -nosound OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 124 AND NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM}: exit status ${status}")
endif()
