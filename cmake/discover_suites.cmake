# Lists the test suites of a test program and writes a CTest file that runs
# each suite as one test, in one process of the program (--gtest_filter=Suite.*).
# A process of a sanitised test program costs more than half a second to start
# and end (the sanitizers map and scan the program's globals), so one process a
# suite instead of one a test saves most of the test run; every test of a suite
# still starts from a fresh simulated Mac (the fixtures make one per test).
#
# Runs as a script after the program is built:
#   cmake -DPROGRAM=<program> -DOUTPUT=<file> -DTIMEOUT=<seconds> -P discover_suites.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# A suite's line starts in the first column and ends its name with a dot (a
# typed suite adds "  # TypeParam = ..."); its tests follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)[.]( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([==[${suite}.*]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}.*]==] PROPERTIES TIMEOUT ${TIMEOUT})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test suite:\n${listing}")
endif()
file(WRITE ${OUTPUT} "${content}")
