# One static library per layer folder, built from every .cpp in the folder, and one
# GoogleTest executable from every .cpp in its tests/ subfolder.
#
#   uninstaller_layer(NAME name [LABEL unit|gui|e2e] [DEPS lib...] [TEST_DEPS lib...])
#
# A GUI layer's tests with real input run apart (see below).
function(uninstaller_layer)
  cmake_parse_arguments(L "" "NAME;LABEL" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT L_LABEL)
    set(L_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    target_compile_options(${L_NAME} PRIVATE -Wall -Wextra)
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} Threads::Threads)
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS} Threads::Threads)
  endif()

  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    add_executable(${L_NAME}_tests ${test_sources})
    target_compile_options(${L_NAME}_tests PRIVATE -Wall -Wextra)
    # A suite with its own tests/TestMain.cpp (a GUI suite starting the toolkit) keeps it.
    set(test_main GTest::gtest_main)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/TestMain.cpp)
      set(test_main "")
      uninstaller_gui_test_program(${L_NAME}_tests)
    endif()
    # Tests make and inspect their machines with the platform's fixtures.
    target_link_libraries(${L_NAME}_tests PRIVATE ${L_NAME} ${L_TEST_DEPS} platform_fixtures GTest::gtest GTest::gmock
                          ${test_main})
    # Tests with real input (a suite named *RealInput*) move the display's one pointer and
    # press keys, and tests that read pixels from the screen (*OnScreen*) must not be covered
    # by another test's window: they run together, in order, on a display of their own.
    # A suite named *ChildProcess is the part of a test that the test starts as its own child
    # (with --gtest_filter): it is no test of its own.
    gtest_discover_tests(${L_NAME}_tests
      TEST_FILTER "-*RealInput*:*OnScreen*:*ChildProcess.*"
      PROPERTIES LABELS ${L_LABEL}
      DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE PRE_TEST)
    set(real_input FALSE)
    foreach(source ${test_sources})
      file(STRINGS ${source} hits REGEX "RealInput|OnScreen")
      if(hits)
        set(real_input TRUE)
      endif()
    endforeach()
    if(real_input)
      add_test(NAME ${L_NAME}.real_input
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/own-display $<TARGET_FILE:${L_NAME}_tests> --gtest_filter=*RealInput*:*OnScreen*)
      set_tests_properties(${L_NAME}.real_input PROPERTIES LABELS ${L_LABEL})
    endif()
  endif()
endfunction()

# A GUI test program starts the toolkit before it answers anything, CTest's question for its
# tests (`ctest -N` too) included: without a display that question is asked on a virtual one
# (scripts/gui-test-program). Called before the program's tests are discovered; the test
# <target>.listed_without_display asks it as CTest does, with no display.
function(uninstaller_gui_test_program target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/gui-test-program)
  add_test(NAME ${target}.listed_without_display
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY $<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>
      $<TARGET_FILE:${target}> --gtest_list_tests)
  set_tests_properties(${target}.listed_without_display PROPERTIES LABELS unit)
endfunction()
