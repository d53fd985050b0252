# Runs PROGRAM with the list ARGS and fails unless it exits with status 0, its
# output (standard output and error together) matches PATTERN when one is
# given, and does not match REFUSE when one is given.
#   cmake -DPROGRAM=... "-DARGS=a;b" -DPATTERN=... -DREFUSE=... -P run_and_match.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS}
                RESULT_VARIABLE status
                OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
message("${out}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
if(PATTERN AND NOT out MATCHES "${PATTERN}")
  message(FATAL_ERROR "${PROGRAM} never printed \"${PATTERN}\"")
endif()
if(REFUSE AND out MATCHES "${REFUSE}")
  message(FATAL_ERROR "${PROGRAM} printed \"${CMAKE_MATCH_0}\"")
endif()
