# Lists a test program's tests and registers them with ctest in batches: consecutive suites, at most
# BATCH_SIZE tests a batch, each batch one run of the program with a filter naming its suites.
# Every process of the sanitizer build pays its start (the runtime registers and guards millions of
# check records) and its leak check at exit; run one per test, that was four in ten of the page
# faults of the whole test run. Disabled tests are registered one by one, disabled, as
# gtest_discover_tests does. A batch has no skip expression: ctest would report a whole batch
# skipped, and hide its failures, when one of its tests skips; the test command counts skipped
# cases from the output.
#
# Run with cmake -P after the program links: TEST_EXECUTABLE, TEST_NAME (the batches are called
# <TEST_NAME>/<n>), TEST_WORKING_DIR, TEST_PROPERTIES, BATCH_SIZE, DISCOVERY_TIMEOUT, CTEST_FILE.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}" TIMEOUT ${DISCOVERY_TIMEOUT}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# The listing: "Suite." lines, then "  Test" lines; typed and parameterised ones carry a "# ..." note.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set("tests_${suite}")
  elseif(line MATCHES "^  +([^ ]+)$")
    list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(properties "")
foreach(property IN LISTS TEST_PROPERTIES)
  string(APPEND properties " [==[${property}]==]")
endforeach()
set(script "")
# One ctest test: a run of the program with this filter (and any further arguments).
macro(add_entry name filter)
  set(arguments "[==[--gtest_filter=${filter}]==]" ${ARGN})
  list(JOIN arguments " " arguments)
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] ${arguments})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    "${properties})\n")
endmacro()

set(batch 0)
set(filter "")
set(count 0)
macro(flush)
  if(count GREATER 0)
    math(EXPR batch "${batch} + 1")
    add_entry("${TEST_NAME}/${batch}" "${filter}")
  endif()
  set(filter "")
  set(count 0)
endmacro()
# Adds a filter pattern of n tests to the batch, starting a new batch first if they do not fit.
macro(add_pattern pattern n)
  math(EXPR room "${BATCH_SIZE} - ${count}")
  if(${n} GREATER room)
    flush()
  endif()
  if(filter)
    string(APPEND filter ":")
  endif()
  string(APPEND filter "${pattern}")
  math(EXPR count "${count} + ${n}")
endmacro()

foreach(suite IN LISTS suites)
  set(enabled)
  foreach(test IN LISTS "tests_${suite}")
    if(suite MATCHES "^DISABLED_|/DISABLED_" OR test MATCHES "^DISABLED_")
      add_entry("${suite}.${test}" "${suite}.${test}" --gtest_also_run_disabled_tests)
      string(APPEND script "set_tests_properties([==[${suite}.${test}]==] PROPERTIES DISABLED TRUE)\n")
    else()
      list(APPEND enabled "${test}")
    endif()
  endforeach()
  list(LENGTH enabled n)
  if(n EQUAL 0)
    continue()
  endif()
  if(n LESS_EQUAL BATCH_SIZE)
    # The whole suite, in one batch; a disabled test in it stays out, as gtest leaves disabled
    # tests out of a pattern.
    add_pattern("${suite}.*" ${n})
  else()
    # A suite larger than a batch: its tests by name, over as many batches as it takes.
    foreach(test IN LISTS enabled)
      add_pattern("${suite}.${test}" 1)
    endforeach()
  endif()
endforeach()
flush()
file(WRITE "${CTEST_FILE}" "${script}")
