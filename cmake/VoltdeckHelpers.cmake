# voltdeck_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [TIMING] [SERIAL]
#                   [LOCKS <resources...>] [PROCESSORS <n>])
# One Qt Test executable, registered with CTest, run offscreen and in the C
# locale, so results never depend on the machine's regional settings (tests
# that need another locale set it themselves).
# How it shares the machine under ctest -j:
#   TIMING  it judges the program's own timing (wire rhythm, reply windows, latency): it takes
#           one of VOLTDECK_TIMING_SLOTS turns (two, as the suite mostly waits), beside tests
#           that merely wait for an outcome; each forgives stalls of the whole machine
#           (tests/support/MachineStalls.h);
#   SERIAL  it must have the machine to itself: nothing else runs meanwhile;
#   LOCKS   it uses something only one test at a time may use (the record server it stops and
#           starts);
#   PROCESSORS <n>  it keeps several processes busy at once (stations, instances): it counts as n
#           of ctest's -j places, so it never meets a full house of other tests.
set(VOLTDECK_TEST_CODE_OPTIONS -O0)

function(voltdeck_add_test name)
  cmake_parse_arguments(T "SERIAL;TIMING" "TIMEOUT;PROCESSORS" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  # A test's own code drives and checks, it is not what is measured: unoptimised, it compiles in
  # about two thirds of the time (with its own precompiled headers, which must agree with it).
  # The product libraries it links keep the build's optimisation and sanitizers.
  target_compile_options(${name} PRIVATE ${VOLTDECK_TEST_CODE_OPTIONS})
  set_property(TARGET ${name} PROPERTY VOLTDECK_TEST_CODE ON)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;LANG=C.UTF-8;LC_ALL=C.UTF-8;LANGUAGE=")
  if(T_TIMING)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "timing:1")
  endif()
  if(T_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
  if(T_PROCESSORS)
    set_tests_properties(${name} PROPERTIES PROCESSORS ${T_PROCESSORS})
  endif()
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# voltdeck_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(voltdeck_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/common)
endfunction()
