# The serial and parallel port names of the test wine prefix. Tests write to device names, and wine
# links COM<n> and LPT<n> in the prefix's dosdevices to the machine's ports anew at each start: its
# Ports setting points COM1 to COM9 and LPT1 to LPT9 at /dev/null, but a port that wine finds on the
# machine (/dev/ttyS0) then takes the next free number (com10), replacing whatever link is there. So
# every number from 10 to wine's last, 256, holds an empty directory, which wine cannot replace by a
# link: no port of the machine gets a name, however many it has.
#
# Included by CrossTesting.cmake, which makes the prefix safe before any test runs wine; run alone, it
# only checks, and fails unless every entry is as it must be:
#   cmake -DSUITE_WINE_PREFIX=<prefix> -P cmake/WinePorts.cmake
# It prints one line either way (the Windows tests read it before a row names a device).

set(SUITE_WINE_PORT_NAMED 9)
set(SUITE_WINE_PORT_LAST 256)

# Sets `out` to what is wrong with the prefix's port entries (empty when nothing): COM1 to COM9 and
# LPT1 to LPT9 must be links to /dev/null (without one, wine reaches the machine's port of that number
# by itself), every other number up to the last an empty directory, and no other com or lpt entry may
# exist.
function(suite_wine_port_problems prefix out)
  set(problems "")
  set(devices ${prefix}/dosdevices)
  foreach(kind com lpt)
    foreach(number RANGE 1 ${SUITE_WINE_PORT_LAST})
      set(entry ${devices}/${kind}${number})
      if(number LESS_EQUAL SUITE_WINE_PORT_NAMED)
        if(NOT IS_SYMLINK ${entry})
          list(APPEND problems "${kind}${number} is no link to /dev/null")
        else()
          file(READ_SYMLINK ${entry} target)
          if(NOT target STREQUAL "/dev/null")
            list(APPEND problems "${kind}${number} -> ${target}")
          endif()
        endif()
      elseif(IS_SYMLINK ${entry})
        file(READ_SYMLINK ${entry} target)
        list(APPEND problems "${kind}${number} -> ${target}")
      elseif(NOT IS_DIRECTORY ${entry})
        list(APPEND problems "${kind}${number} is not held by an empty directory")
      else()
        file(GLOB inside ${entry}/*)
        if(inside)
          list(APPEND problems "${kind}${number} is not held by an empty directory")
        endif()
      endif()
    endforeach()
    # A number past the last, or one written otherwise (com010), is no entry wine makes: refused too.
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${devices} ${devices}/${kind}*)
    foreach(name ${entries})
      if(NOT name MATCHES "^${kind}([1-9][0-9]*)$" OR CMAKE_MATCH_1 GREATER SUITE_WINE_PORT_LAST)
        list(APPEND problems "${name} is no port entry of wine's")
      endif()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Ends with a fatal error (the configure step, or the check run alone) unless every entry is safe.
function(suite_check_wine_ports prefix)
  suite_wine_port_problems(${prefix} problems)
  if(problems)
    string(REPLACE ";" "; " shown "${problems}")
    message(STATUS "the wine prefix ${prefix} names a port that may reach the machine: ${shown}")
    message(FATAL_ERROR "no test may run wine with this prefix: ${shown}")
  endif()
  message(STATUS "the wine prefix ${prefix} names no port of the machine")
endfunction()

# Makes the prefix (when it is new) and its port entries safe, then checks them. `wine` is the
# command that runs a Windows program with the prefix, `wineserver` the server's program.
function(suite_make_wine_ports_safe prefix wine wineserver)
  suite_wine_port_problems(${prefix} problems)
  if(NOT problems AND EXISTS ${prefix}/system.reg)
    suite_check_wine_ports(${prefix})
    return()
  endif()
  set(devices ${prefix}/dosdevices)
  # A running session keeps the links it made; the entries change only between sessions.
  if(EXISTS ${prefix}/system.reg)
    execute_process(COMMAND /usr/bin/env WINEPREFIX=${prefix} ${wineserver} -w)
  else()
    message(STATUS "Making the wine prefix ${prefix}")
    # The drives wine makes itself in a new prefix; with dosdevices there already, it leaves them.
    file(MAKE_DIRECTORY ${prefix}/drive_c ${devices})
    file(CREATE_LINK ../drive_c ${devices}/c: SYMBOLIC)
    file(CREATE_LINK / ${devices}/z: SYMBOLIC)
  endif()
  # Until the Ports setting is in place, every number is held, so that not even the first start (the
  # one that makes the prefix) links a port of the machine.
  foreach(kind com lpt)
    foreach(number RANGE 1 ${SUITE_WINE_PORT_LAST})
      set(entry ${devices}/${kind}${number})
      if(IS_SYMLINK ${entry} OR NOT IS_DIRECTORY ${entry})
        file(REMOVE ${entry})
      endif()
      file(MAKE_DIRECTORY ${entry})
    endforeach()
  endforeach()
  set(settings "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n")
  foreach(kind COM LPT)
    foreach(number RANGE 1 ${SUITE_WINE_PORT_NAMED})
      string(APPEND settings "\"${kind}${number}\"=\"/dev/null\"\n")
    endforeach()
  endforeach()
  get_filename_component(work ${prefix} DIRECTORY)
  file(WRITE ${work}/wine-ports.reg "${settings}")
  execute_process(COMMAND ${wine} regedit /S wine-ports.reg WORKING_DIRECTORY ${work}
    RESULT_VARIABLE made OUTPUT_QUIET ERROR_QUIET)
  if(NOT made EQUAL 0 OR NOT EXISTS ${prefix}/system.reg)
    message(FATAL_ERROR "wine could not make its prefix in ${prefix} or set its ports (status ${made})")
  endif()
  execute_process(COMMAND /usr/bin/env WINEPREFIX=${prefix} ${wineserver} -w)
  # The next start links the named ports to /dev/null, from the setting.
  foreach(kind com lpt)
    foreach(number RANGE 1 ${SUITE_WINE_PORT_NAMED})
      file(REMOVE_RECURSE ${devices}/${kind}${number})
    endforeach()
  endforeach()
  execute_process(COMMAND ${wine} cmd.exe /c exit 0 OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND /usr/bin/env WINEPREFIX=${prefix} ${wineserver} -w)
  suite_check_wine_ports(${prefix})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SUITE_WINE_PREFIX)
    message(FATAL_ERROR "usage: cmake -DSUITE_WINE_PREFIX=<prefix> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  suite_check_wine_ports(${SUITE_WINE_PREFIX})
endif()
