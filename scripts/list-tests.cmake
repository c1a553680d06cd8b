# cmake -DINCLUDE=<a test program's ctest include file> -P list-tests.cmake: lists the program's
# tests ahead of ctest, which then finds the list fresh (test.sh lists every program at once
# instead of one after another). Only the listing runs; ctest itself adds the tests.
unset(CMAKE_SCRIPT_MODE_FILE)  # GoogleTestAddTests.cmake would list from script arguments
function(add_test)
endfunction()
function(set_tests_properties)
endfunction()
include(${INCLUDE})
