# The plug-in's sources, one line a file, by folder of src/. The shared
# library, the core library of the tests and tools, and the fuzzers build
# from these lists (CMakeLists.txt, fuzz/CMakeLists.txt).
set(torin_log_sources
  ${CMAKE_CURRENT_LIST_DIR}/plugin/entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin/fork_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin/log_ioc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin/log_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin/log_writes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/catalogue_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/configuration_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/configure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/plugin_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/pub_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/biz_error_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/biz_exception_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/continuation_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/event_text_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/event_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/group_commit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/laid_out_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/level_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/message_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/record_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/record_pieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/sys_error_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/text_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records/write_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/error_log_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/event_log_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/file_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/function_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/group_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/log_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/log_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/log_file_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/packet_file_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/piece_number_collector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/prepare_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/retention.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/control_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_matches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/error_log_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/event_log_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/log_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/packet_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/query_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/record_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager/written_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/atomic_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/local_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/read_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/time_stamp.cpp
)

# The platform calls, one folder a platform.
if(WIN32)
  set(torin_log_platform_sources
    ${CMAKE_CURRENT_LIST_DIR}/platform/win32/event_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/win32/file_system.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/win32/fork_handlers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/win32/quiet_thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/win32/read_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/win32/stream_write.cpp
  )
else()
  set(torin_log_platform_sources
    ${CMAKE_CURRENT_LIST_DIR}/platform/posix/event_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/posix/file_system.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/posix/fork_handlers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/posix/quiet_thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/posix/read_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/posix/stream_write.cpp
  )
endif()

# The reset of the service between tests: the core library only.
set(torin_log_reset_source ${CMAKE_CURRENT_LIST_DIR}/plugin/service_reset.cpp)
