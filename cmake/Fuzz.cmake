# Fuzz targets for every parser of outside input.
#
#   uninstaller_fuzz_target(NAME <Name> DEPS <libs...>)
#
# called from a layer's CMakeLists builds <layer>/fuzz/<Name>.cpp, which defines
#   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
# (and may define LLVMFuzzerInitialize), with its seeds in <layer>/fuzz/corpus/<Name>/.
#
# With UNINSTALLER_FUZZ (the fuzz preset, clang) the target is a libFuzzer binary, run by
# scripts/fuzz. In every other build it is linked with a replay runner that feeds it each
# file of the corpus once, registered with CTest as fuzz.<Name>, so a crash or hang that
# fuzzing found and that went into the corpus stays fixed on any compiler.
#
# The executable is fuzz_<Name>. A configured build lists its targets in
# <build>/fuzz_targets.txt, one "<Name> <binary> <corpus folder>" a line, for scripts/fuzz.

if(UNINSTALLER_FUZZ)
  add_custom_target(fuzz_all)
else()
  add_library(uninstaller_fuzz_replay STATIC ${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp)
  target_compile_options(uninstaller_fuzz_replay PRIVATE -Wall -Wextra)
endif()

set_property(GLOBAL PROPERTY UNINSTALLER_FUZZ_TARGETS "")

function(uninstaller_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "DEPS" ${ARGN})
  if(NOT F_NAME)
    message(FATAL_ERROR "uninstaller_fuzz_target: NAME is required")
  endif()
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${F_NAME}.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "uninstaller_fuzz_target: ${source} is missing")
  endif()
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "uninstaller_fuzz_target: the seed corpus ${corpus} is missing")
  endif()

  set(target fuzz_${F_NAME})
  add_executable(${target} ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_libraries(${target} PRIVATE ${F_DEPS} platform_fixtures)
  if(UNINSTALLER_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_all ${target})
  else()
    target_link_libraries(${target} PRIVATE uninstaller_fuzz_replay)
    add_test(NAME fuzz.${F_NAME} COMMAND ${target} ${corpus})
    set_tests_properties(fuzz.${F_NAME} PROPERTIES LABELS fuzz)
  endif()
  set_property(GLOBAL APPEND PROPERTY UNINSTALLER_FUZZ_TARGETS
               "${F_NAME} $<TARGET_FILE:${target}> ${corpus}")
endfunction()

# Runs once the whole tree is configured.
function(_uninstaller_fuzz_write_list)
  get_property(entries GLOBAL PROPERTY UNINSTALLER_FUZZ_TARGETS)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${content}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _uninstaller_fuzz_write_list)
