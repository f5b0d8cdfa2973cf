# The browser's build (the `web` preset): a folder any static server can host.
# The data is a desktop build's game directory, so the same generator draws
# both: scripts/web.sh builds the release build's first, the page test gives
# the one of the build it tests. It is read when the page is built, so it may
# be made after this configure.
set(BREVALIS_WEB_DATA ${CMAKE_SOURCE_DIR}/build/release/game
    CACHE PATH "The game directory the page preloads (img/, lv/, sound/)")
# Written by the generator once the whole directory is made; the choice of
# directory is kept in a file that changes only with it, so another directory
# packs the page again even when its files are older.
set(WEB_DATA_STAMP ${BREVALIS_WEB_DATA}/.stamp)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/web_data.txt CONTENT "${BREVALIS_WEB_DATA}\n")
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)

add_executable(brevalis ${CMAKE_SOURCE_DIR}/web/main.cpp ${CMAKE_SOURCE_DIR}/web/probe.cpp)
target_link_libraries(brevalis PRIVATE brevalis_core)
set_target_properties(brevalis PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_link_options(brevalis PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,ENV,addRunDependency,removeRunDependency]
  "SHELL:--preload-file ${BREVALIS_WEB_DATA}/img@/img"
  "SHELL:--preload-file ${BREVALIS_WEB_DATA}/lv@/lv"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/sound@/sound --exclude-file *.stamp")
# New data packs the page again.
set_property(TARGET brevalis APPEND PROPERTY LINK_DEPENDS ${WEB_DATA_STAMP}
             ${BREVALIS_WEB_DATA}/lv/question ${CMAKE_BINARY_DIR}/web_data.txt)

# The sounds as the page ships them: the effects as they are, the music made
# lighter (see tools/web_music.py).
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/sound/.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/sound
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BREVALIS_WEB_DATA}/sound ${CMAKE_BINARY_DIR}/sound
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web_music.py ${BREVALIS_WEB_DATA}/sound/test.wav
          ${CMAKE_BINARY_DIR}/sound/test.wav
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/sound/.stamp
  DEPENDS ${WEB_DATA_STAMP} ${CMAKE_BINARY_DIR}/web_data.txt ${CMAKE_SOURCE_DIR}/tools/web_music.py)
add_custom_target(web_sounds DEPENDS ${CMAKE_BINARY_DIR}/sound/.stamp)
add_dependencies(brevalis web_sounds)

add_custom_command(
  OUTPUT ${SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${SITE_DIR}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
add_custom_target(page ALL DEPENDS ${SITE_DIR}/index.html)

# The rules under node, for the replay digest test.
add_executable(brevalis_replay_node ${CMAKE_SOURCE_DIR}/web/replay_main.cpp)
target_link_libraries(brevalis_replay_node PRIVATE brevalis_core)
set_target_properties(brevalis_replay_node PROPERTIES SUFFIX .js)
target_link_options(brevalis_replay_node PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sSINGLE_FILE=1
                    -sALLOW_MEMORY_GROWTH=1)
