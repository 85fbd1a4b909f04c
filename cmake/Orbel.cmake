# Helpers shared by every layer, tool, test and benchmark.

function(orbel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ORBEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# orbel_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Makes the layer library orbel_<name> with the alias orbel::<name>. Headers are included
# as "<layer>/<file>.h" from src/.
function(orbel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(orbel_${name} STATIC ${ARG_SOURCES})
  add_library(orbel::${name} ALIAS orbel_${name})
  target_include_directories(orbel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orbel_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  orbel_warnings(orbel_${name})
endfunction()

# orbel_add_test(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [GUI])
# One GoogleTest executable run by CTest as one test, offscreen. GUI tests get a main()
# that creates a QApplication before the tests run (plain tests a QCoreApplication-free one).
function(orbel_add_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  if(ARG_GUI)
    set(main_lib orbel::testmain_gui)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} orbel::testsupport GTest::gtest ${main_lib})
  orbel_warnings(test_${name})
  add_test(NAME ${name} COMMAND test_${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORBEL_TEST_DATA=${PROJECT_BINARY_DIR}/testdata;ORBEL_SAMPLES=${PROJECT_BINARY_DIR}/samples"
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}")
endfunction()
