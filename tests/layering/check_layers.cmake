# Checks the layering of the source folders:
#   cmake -DROOT=<tree> [-DEXPECT=<file>] -P check_layers.cmake
# A folder may include headers of, and link, only itself and the layers beneath
# it (platform < engine < world < bike < ai < race < ui | editor; the data
# builder in tools/ stands on world and the bike table); SDL and the POSIX system headers belong
# to platform/ alone. Every breach is printed as one line; the run fails when
# there is one. With EXPECT, the run passes only when its lines are exactly
# those of that file (the check's own test over a tree of known breaches).
# The program (ui/main.cpp, target skarvo) stands above all and may use every layer.

cmake_minimum_required(VERSION 3.25)

set(layers platform engine world bike ai race ui editor tools)
set(allowed_platform platform)
set(allowed_engine platform engine)
set(allowed_world platform engine world)
set(allowed_bike platform engine world bike)
set(allowed_ai platform engine world bike ai)
set(allowed_race platform engine world bike ai race)
set(allowed_ui platform engine world bike ai race ui)
set(allowed_editor platform engine world bike ai race editor)
set(allowed_tools platform engine world bike tools)

# System headers only the toolkit may include: SDL, and POSIX beyond the C and C++ libraries.
set(system_only_platform
    "SDL[^\"/>]*[/.]" "unistd\\.h" "fcntl\\.h" "dirent\\.h" "pthread\\.h" "signal\\.h" "spawn\\.h"
    "sched\\.h" "poll\\.h" "netdb\\.h" "dlfcn\\.h" "termios\\.h" "sys/" "arpa/" "netinet/")

set(breaches "")

foreach(layer ${layers})
  file(GLOB sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h)
  foreach(source ${sources})
    # The program's entry sits on top of every layer: it installs the hooks of both top layers.
    set(allowed ${allowed_${layer}})
    if(source STREQUAL "ui/main.cpp")
      set(allowed ${layers})
    endif()
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(line MATCHES "include[ \t]*\"([a-z_]+)/")
        set(to ${CMAKE_MATCH_1})
        if(to IN_LIST layers AND NOT to IN_LIST allowed)
          string(STRIP "${line}" line)
          list(APPEND breaches "${source}: ${line}")
        endif()
      endif()
      if(NOT layer STREQUAL "platform")
        foreach(pattern ${system_only_platform})
          if(line MATCHES "include[ \t]*[<\"]${pattern}")
            string(STRIP "${line}" line)
            list(APPEND breaches "${source}: ${line} (only platform/ includes system headers)")
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()

  # The link lists: skarvo_library(<layer> DEPS ...) and target_link_libraries(...).
  # The program itself (target skarvo) is the top and may link every layer.
  if(EXISTS ${ROOT}/${layer}/CMakeLists.txt)
    file(READ ${ROOT}/${layer}/CMakeLists.txt text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REGEX MATCHALL "(skarvo_library|target_link_libraries)[ \t]*\\([^)]*\\)" calls "${text}")
    foreach(call ${calls})
      string(REGEX REPLACE "^[a-z_]+[ \t]*\\(([^)]*)\\)$" "\\1" args "${call}")
      string(REGEX REPLACE "[ \t\r\n]+" ";" args "${args}")
      list(FILTER args EXCLUDE REGEX "^$")
      list(GET args 0 target)
      if(call MATCHES "^skarvo_library")
        set(target skarvo_${target})
      endif()
      if(target STREQUAL "skarvo")
        continue()
      endif()
      foreach(arg ${args})
        if(arg MATCHES "^skarvo_([a-z]+)$" AND CMAKE_MATCH_1 IN_LIST layers AND NOT CMAKE_MATCH_1 IN_LIST allowed_${layer})
          list(APPEND breaches "${layer}/CMakeLists.txt: ${target} links ${arg}")
        elseif(arg MATCHES "SDL" AND NOT layer STREQUAL "platform")
          list(APPEND breaches "${layer}/CMakeLists.txt: ${target} links ${arg} (only platform/ links SDL)")
        endif()
      endforeach()
    endforeach()
  endif()
endforeach()

if(DEFINED EXPECT)
  file(STRINGS ${EXPECT} expected)
  if(NOT "${breaches}" STREQUAL "${expected}")
    string(REPLACE ";" "\n  " got "${breaches}")
    string(REPLACE ";" "\n  " want "${expected}")
    message(FATAL_ERROR "The layering check found:\n  ${got}\nbut should have found:\n  ${want}")
  endif()
  return()
endif()
if(breaches)
  string(REPLACE ";" "\n" text "${breaches}")
  message(FATAL_ERROR "Calls against the layers:\n${text}")
endif()
