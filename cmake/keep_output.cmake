# Runs the command given after `--` and keeps what it printed, standard output
# and error together, in OUTPUT: a check runs once, and each entry that reads
# its output matches it. Fails only when the command could not run; a check
# that refuses what it read has done its work.
#   cmake -DOUTPUT=<file> -P keep_output.cmake -- <program> <argument>...
set(command "")
set(after FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
  if(after)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(after TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "no command given after --")
endif()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${command} could not run: ${status}")
endif()
file(WRITE ${OUTPUT} "${out}")
message("${out}")
