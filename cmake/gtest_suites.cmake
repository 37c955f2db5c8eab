# Run after a test binary is built: lists its GoogleTest suites and writes
# a ctest file with one test per suite. One process per suite rather than
# per test: a sanitized binary takes about a second to start and exit,
# which, paid per test, was most of the test run.
#
#   cmake -D EXECUTABLE=... -D OUTPUT=... -D WORKING_DIRECTORY=...
#         [-D ONLY_CONCURRENT=ON] [-D LABEL=e2e] -P gtest_suites.cmake
#
# Suites named Concurrent* are labelled "concurrency"; with ONLY_CONCURRENT
# the others are left out. Every suite gets LABEL when one is given.
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${EXECUTABLE} failed (${status}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite/0.  # TypeParam = ...".
  if(NOT line MATCHES "^([^ #][^ ]*)\\.( |$)")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  set(labels "")
  if(suite MATCHES "^Concurrent")
    list(APPEND labels concurrency)
  elseif(ONLY_CONCURRENT)
    continue()
  endif()
  if(LABEL)
    list(APPEND labels ${LABEL})
  endif()
  if(labels)
    set(labels "LABELS [==[${labels}]==]")
  endif()
  string(APPEND script
    "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ${labels})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
