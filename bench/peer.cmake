# The peer benchmark: six workloads written in Haxe, compiled here to a movie (run by abc-run) and
# to JavaScript (run by node --jitless), beside the same workloads in Lua 5.4
# (bench/peer/lua/workloads.lua). bench/peer/compare.py runs them side by side.
find_program(KORVANEL_HAXE_FOR_PEER haxe)
if(KORVANEL_HAXE_FOR_PEER AND TARGET abc-run)
  set(peer_dir ${CMAKE_CURRENT_SOURCE_DIR}/peer/haxe)
  set(peer_out ${CMAKE_CURRENT_BINARY_DIR}/peer)
  file(GLOB peer_sources CONFIGURE_DEPENDS ${peer_dir}/*.hx)
  set(peer_common ${PROJECT_SOURCE_DIR}/tests/haxe/common)
  add_custom_command(
    OUTPUT ${peer_out}/peer.swf ${peer_out}/peer.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${peer_out}
    COMMAND ${KORVANEL_HAXE_FOR_PEER} -cp ${peer_dir} -cp ${peer_common} --swf ${peer_out}/peer.swf
            --swf-version 11 -D no-swf-compress -D haxe-boot --dce full Entries -main Entry
    COMMAND ${KORVANEL_HAXE_FOR_PEER} -cp ${peer_dir} -cp ${peer_common} --js ${peer_out}/peer.js --dce full
            -main Entry
    DEPENDS ${peer_sources} ${peer_common}/Out.hx
    COMMENT "Compiling the peer benchmark workloads"
    VERBATIM)
  add_custom_target(peer_bench ALL DEPENDS ${peer_out}/peer.swf ${peer_out}/peer.js abc-run)
endif()
