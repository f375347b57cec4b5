# shoreline_add_test(NAME SOURCE... [ENVIRONMENT VAR=VALUE...] [LABELS LABEL...])
# One GoogleTest program per folder of tests/. Each of its tests is a CTest test of its own, labelled with
# the program's name without "test_" (and any LABELS), so `ctest -L platform_store` runs one folder's tests.
# ENVIRONMENT is set for every test of the program.
function(shoreline_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT;LABELS")
    if(NOT arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${name}: a test program needs at least one source")
    endif()
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    # spdlog: the test kit's log capture listens on the logger.
    target_link_libraries(${name} PRIVATE shoreline_all GTest::gtest GTest::gtest_main GTest::gmock spdlog::spdlog)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE SHORELINE_TEST_DIR="${CMAKE_SOURCE_DIR}/tests")
    string(REGEX REPLACE "^test_" "" label ${name})
    set(properties TIMEOUT 300 LABELS "${label};${arg_LABELS}")
    if(arg_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    # Named cases keep the names their generator gives, without the raw bytes of their parameter.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

# shoreline_add_script_test(NAME LABEL COMMAND...): a test that runs a script or program, with a label
# for `ctest -L`, a timeout of 300 s unless set after.
function(shoreline_add_script_test name label)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS ${label})
endfunction()
