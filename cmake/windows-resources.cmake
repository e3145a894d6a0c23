# The resources of the Windows DLL: the message table of its event log
# entries (windmc) and its version (windres), linked into torin_log only.
#
# windmc makes event_messages.h (the event identifiers, used by the event log
# code and its tests), event_messages.rc and the table's binary; the plug-in's
# resource script includes the latter.
set(TORIN_LOG_PRODUCT_NAME "torin_log")
set(TORIN_LOG_FILE_DESCRIPTION "torin logging service plug-in")

find_program(TORIN_WINDMC NAMES ${TORIN_MINGW_TRIPLET}-windmc windmc REQUIRED)
enable_language(RC)

set(torin_win32_dir ${PROJECT_SOURCE_DIR}/src/platform/win32)
set(TORIN_WINDOWS_RESOURCES_DIR ${PROJECT_BINARY_DIR}/windows-resources)
add_custom_command(
  OUTPUT ${TORIN_WINDOWS_RESOURCES_DIR}/event_messages.h
    ${TORIN_WINDOWS_RESOURCES_DIR}/event_messages.rc
    ${TORIN_WINDOWS_RESOURCES_DIR}/MSG00409.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TORIN_WINDOWS_RESOURCES_DIR}
  COMMAND ${TORIN_WINDMC} -h ${TORIN_WINDOWS_RESOURCES_DIR} -r ${TORIN_WINDOWS_RESOURCES_DIR}
    ${torin_win32_dir}/event_messages.mc
  DEPENDS ${torin_win32_dir}/event_messages.mc
  COMMENT "Compiling the event log message table"
  VERBATIM)
add_custom_target(torin_event_messages
  DEPENDS ${TORIN_WINDOWS_RESOURCES_DIR}/event_messages.h)

configure_file(${torin_win32_dir}/resources.rc.in ${TORIN_WINDOWS_RESOURCES_DIR}/resources.rc @ONLY)
set_source_files_properties(${TORIN_WINDOWS_RESOURCES_DIR}/resources.rc PROPERTIES
  OBJECT_DEPENDS "${TORIN_WINDOWS_RESOURCES_DIR}/event_messages.rc;${TORIN_WINDOWS_RESOURCES_DIR}/MSG00409.bin")
