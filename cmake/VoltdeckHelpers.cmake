# voltdeck_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [TIMING] [SERIAL]
#                   [LOCKS <resources...>] [PROCESSORS <n>] [PARTS <n>])
# One Qt Test executable, registered with CTest, run offscreen and in the C
# locale, so results never depend on the machine's regional settings (tests
# that need another locale set it themselves).
# How it shares the machine under ctest -j:
#   TIMING  it judges the program's own timing (wire rhythm, reply windows, latency): it takes
#           one of VOLTDECK_TIMING_SLOTS turns (two, as the suite mostly waits), beside tests
#           that merely wait for an outcome; each forgives stalls of the whole machine
#           (tests/support/MachineStalls.h);
#   SERIAL  it must have the machine to itself: it holds every place of it (VOLTDECK_MACHINE_PLACES,
#           a CTest resource each test holds one of), so nothing else runs meanwhile;
#   LOCKS   it uses something only one test at a time may use (the record server it stops and
#           starts);
#   PROCESSORS <n>  it keeps several processes busy at once (stations, instances): it counts as n
#           of ctest's -j places, so it never meets a full house of other tests;
#   PARTS <n>  its rows run as n tests (<name>.<i>of<n>, tests/support/run-rows.sh), which may run
#           at once as the rest of its kind may: for programs that wait for half a minute and more.
set(VOLTDECK_TEST_CODE_OPTIONS -O0)

function(voltdeck_add_test name)
  cmake_parse_arguments(T "SERIAL;TIMING" "TIMEOUT;PROCESSORS;PARTS" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  # A test's own code drives and checks, it is not what is measured: unoptimised, it compiles in
  # about two thirds of the time (with its own precompiled headers, which must agree with it).
  # The product libraries it links keep the build's optimisation and sanitizers.
  target_compile_options(${name} PRIVATE ${VOLTDECK_TEST_CODE_OPTIONS})
  set_property(TARGET ${name} PROPERTY VOLTDECK_TEST_CODE ON)
  set(tests)
  if(T_PARTS)
    foreach(part RANGE 1 ${T_PARTS})
      add_test(NAME ${name}.${part}of${T_PARTS}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-rows.sh $<TARGET_FILE:${name}> ${part} ${T_PARTS})
      list(APPEND tests ${name}.${part}of${T_PARTS})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;LANG=C.UTF-8;LC_ALL=C.UTF-8;LANGUAGE=")
  if(T_SERIAL)
    set(groups "machine:${VOLTDECK_MACHINE_PLACES}")
  else()
    set(groups "machine:1")
  endif()
  if(T_TIMING)
    string(APPEND groups ",timing:1")
  endif()
  set_tests_properties(${tests} PROPERTIES RESOURCE_GROUPS "${groups}")
  if(T_LOCKS)
    set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
  if(T_PROCESSORS)
    set_tests_properties(${tests} PROPERTIES PROCESSORS ${T_PROCESSORS})
  endif()
endfunction()

# voltdeck_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(voltdeck_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/common)
endfunction()
