# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a test of a build has no TIMEOUT: without one a hang (a deadlock in the row
# workers, say) would stop CI instead of failing it.
# Usage: cmake -DCTEST=<ctest> -DBUILD_DIR=<build dir> -P every_test_has_a_timeout.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${BUILD_DIR}")
endif()

string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests in ${BUILD_DIR}")
endif()
math(EXPR last "${count} - 1")
set(missing "")
foreach(i RANGE ${last})
  string(JSON test GET "${listing}" tests ${i})
  string(JSON name GET "${test}" name)
  string(JSON properties ERROR_VARIABLE no_properties GET "${test}" properties)
  if(no_properties OR NOT properties MATCHES "\"name\" *: *\"TIMEOUT\"")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "tests without a TIMEOUT property:\n  ${missing}")
endif()
message(STATUS "all ${count} tests have a TIMEOUT")
