# Runs the event log probe under Wine with the event log trace on and checks
# what Wine's advapi32 received from ReportEventA: the event type, category 0,
# the event identifier of the DLL's message table (event_messages.mc: 1 with
# the error severity, 2 with the informational one), no user SID, two
# insertion strings (the source name, then the message), no binary data, and
# nothing while a test sink observes.
#
# cmake -DEMULATOR=<wine64> -DPROBE=<event_log_probe.exe> -P check_event_log.cmake
if(NOT EMULATOR)
  message(FATAL_ERROR "no emulator: the probe must run under Wine")
endif()
set(ENV{WINEDEBUG} "-all,+eventlog,fixme+advapi")
execute_process(COMMAND ${EMULATOR} ${PROBE}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE trace TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "probe failed (${result}):\n${output}\n${trace}")
endif()
if(NOT output MATCHES "pid=([0-9]+)")
  message(FATAL_ERROR "probe printed no process id:\n${output}")
endif()
set(pid ${CMAKE_MATCH_1})

# Wine prints ReportEventA's arguments in hexadecimal, then each string.
set(any_pointer "[0-9A-Fa-f]+")
set(null_pointer "(0+|\\(nil\\))")
function(expect_in_order text)
  set(rest "${trace}")
  foreach(pattern IN LISTS ARGN)
    string(REGEX MATCH "${pattern}" found "${rest}")
    if(found STREQUAL "")
      message(FATAL_ERROR "${text}: no line matching\n  ${pattern}\nin Wine's trace:\n${trace}")
    endif()
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
endfunction()

expect_in_order("the error entry"
  "RegisterEventSourceA \\((NULL|\\(null\\)),\"cvserver\"\\)"
  "ReportEventA \\(${any_pointer},0x0001,0x0000,0xc0000001,${null_pointer},0x0002,0x00000000,${any_pointer},${null_pointer}\\)"
  "err:eventlog:ReportEventW L\"cvserver\"\n"
  "err:eventlog:ReportEventW L\"\\[${pid}\\]open file\\[C:\\\\\\\\app\\\\\\\\log\\\\\\\\x.log\\] failed, return=3\\\\n\\\\n\"\n"
  "DeregisterEventSource")
expect_in_order("the information entry"
  "ReportEventA \\(${any_pointer},0x0004,0x0000,0x40000002,${null_pointer},0x0002,0x00000000,${any_pointer},${null_pointer}\\)"
  "eventlog:ReportEventW L\"cvserver\"\n"
  "eventlog:ReportEventW L\"information entry\"\n")
if(trace MATCHES "observed only")
  message(FATAL_ERROR "an entry reached the system while a test sink observed:\n${trace}")
endif()
message(STATUS "Wine received both entries through ReportEventA")
