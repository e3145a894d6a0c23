# torin_add_host_start(<name> <core>): the library of the start of a service
# as a host starts it (tests/support/host_start.h), over the core <core>. The
# tests and the benchmarks use torin_host_start over torin_log_core; the
# fuzzers make one over the core they build with their instrumentation.
# An object library: a program links its object once, however many of the
# libraries it links name it.
function(torin_add_host_start name core)
  add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/host_start.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  target_link_libraries(${name} PUBLIC ${core} torin_config PRIVATE torin_warnings)
endfunction()
