# Checks the built modules with objdump: the plug-in exports GetLogServiceInfo
# and no other name, and no module needs a MinGW run-time DLL (libgcc,
# libstdc++ and winpthread are linked in statically).
#
# cmake -DOBJDUMP=<objdump> -DPLUGIN=<torin_log.dll> "-DMODULES=<a;b;...>" -P check_dlls.cmake
function(dump module out)
  execute_process(COMMAND ${OBJDUMP} -p ${module} RESULT_VARIABLE result OUTPUT_VARIABLE text)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${module} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

dump(${PLUGIN} plugin)
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([ \t]*\\[ *[0-9]+\\] [^\n]+\n)*" table "${plugin}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" exports "${table}")
string(REGEX REPLACE "\\[ *[0-9]+\\] " "" exports "${exports}")
if(NOT exports STREQUAL "GetLogServiceInfo")
  message(FATAL_ERROR "${PLUGIN} exports: ${exports}")
endif()
message(STATUS "only GetLogServiceInfo is exported")

foreach(module IN LISTS MODULES)
  dump(${module} text)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${text}")
  string(REGEX MATCH "(libgcc|libstdc\\+\\+|libwinpthread)[^;]*" runtime "${imports}")
  if(runtime)
    message(FATAL_ERROR "${module} needs ${runtime}")
  endif()
  message(STATUS "${module}: ${imports}")
endforeach()
