# The built-in packets are made at build time from their readable sources in
# resources/packets/ by the kvpacket tool and carried in the Qt resource system.
set(KV_PACKET_SOURCES
  90_empty_history 91_empty_settings 92_tips 93_diy_corpus_record
  94_line_layout 95_diy_working_lines)

function(kv_add_builtin_packets target)
  set(outputs)
  foreach(src IN LISTS KV_PACKET_SOURCES)
    string(REGEX MATCH "^[0-9]+" number ${src})
    set(in ${PROJECT_SOURCE_DIR}/resources/packets/${src}.kvp)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/packets/${number})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packets
      COMMAND kvpacket --write ${in} ${out}
      DEPENDS ${in} kvpacket
      COMMENT "Making built-in packet ${number}")
    list(APPEND outputs ${out})
  endforeach()
  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE)
  qt_add_resources(${target} builtin_packets
    PREFIX /packets
    BASE ${CMAKE_CURRENT_BINARY_DIR}/packets
    FILES ${outputs})
endfunction()
