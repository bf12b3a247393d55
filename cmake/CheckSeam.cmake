# The program's seam to the machine (cmake -DSOURCE_DIR=<tree> -P cmake/CheckSeam.cmake):
# - the program's files (the layers above platform/, without their tests, fuzz targets and
#   benches) include from platform/ only the Windows-facing headers below, what a back end
#   on real Windows would provide; the program's entry (app/main) also finds its machine
#   (platform/Machine.h), and two windows that draw on the stand-in itself use its own
#   header;
# - a Windows-facing header includes only Windows-facing headers.
# Fixtures (platform/fixtures/, platform/Test*.h) and the stand-in's own headers (the
# machine, its store, stand-in programs, the machine tool's) stay out of the program.

cmake_minimum_required(VERSION 3.25)

set(windows_facing
  AsciiCase Assert Broadcast Clock CodePage Decompress Devices Environment Errors Files FileState Fonts
  HostNames InfStore NamedObjects NetShares Paths PortMonitor PrinterDriverUpgrade Process
  Registry RunningPrograms Safer Services Shell Spooler System SystemFolders SystemLibrary WorkMeter)
# File (below SOURCE_DIR) -> the stand-in header it may include besides.
set(stand_in_app_main_main.cpp Machine)
set(stand_in_gui_MachinePrinter.cpp PrintSink)
set(stand_in_gui_ComputerChooser.cpp Network)

set(failures "")
function(check_includes file allowed)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]platform/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"<]*[\"<]platform/([^\">]*)[\">].*$" "\\1" header "${line}")
    string(REGEX REPLACE "\\.h$" "" name "${header}")
    if(NOT name IN_LIST allowed)
      list(APPEND failures "${file}: platform/${header}")
      set(failures "${failures}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE program_files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
  ${SOURCE_DIR}/foundation/*.h ${SOURCE_DIR}/foundation/*.cpp ${SOURCE_DIR}/services/*.h ${SOURCE_DIR}/services/*.cpp
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/gui/*.h ${SOURCE_DIR}/gui/*.cpp
  ${SOURCE_DIR}/script/*.h ${SOURCE_DIR}/script/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
if(NOT program_files)
  message(FATAL_ERROR "no program files below ${SOURCE_DIR}")
endif()
foreach(file IN LISTS program_files)
  if(file MATCHES "^[a-z]+/(tests|fuzz|bench)/")
    continue()
  endif()
  string(REPLACE "/" "_" key "${file}")
  check_includes(${file} "${windows_facing};${stand_in_${key}}")
endforeach()
foreach(name IN LISTS windows_facing)
  check_includes(platform/${name}.h "${windows_facing}")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes past the seam to the machine (cmake/CheckSeam.cmake):\n  ${text}")
endif()
message(STATUS "seam: the program includes only the Windows-facing platform headers")
