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

# What the page needs for its first frame, preloaded before the game starts:
# the main screen's two sheets, the small font and the levels. The rest comes
# after that frame (see below).
set(WEB_FIRST_SHEETS btn.bmp fontcmenu.bmp typo2.bmp)
set(WEB_PRELOAD)
foreach(sheet ${WEB_FIRST_SHEETS})
  list(APPEND WEB_PRELOAD "SHELL:--preload-file ${BREVALIS_WEB_DATA}/img/${sheet}@/img/${sheet}")
endforeach()
add_executable(brevalis ${CMAKE_SOURCE_DIR}/web/main.cpp ${CMAKE_SOURCE_DIR}/web/probe.cpp)
target_link_libraries(brevalis PRIVATE brevalis_core)
set_target_properties(brevalis PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_link_options(brevalis PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,ENV]
  ${WEB_PRELOAD}
  "SHELL:--preload-file ${BREVALIS_WEB_DATA}/lv@/lv")
# New data packs the page again.
set_property(TARGET brevalis APPEND PROPERTY LINK_DEPENDS ${WEB_DATA_STAMP}
             ${BREVALIS_WEB_DATA}/lv/question ${CMAKE_BINARY_DIR}/web_data.txt)

# The rest, fetched by the page after its first frame: the other sheets as
# they are and every sound in Ogg Vorbis at the game's rate, which browsers
# decode themselves (tools/assets/web_later.sh), listed in later.txt.
add_custom_command(
  OUTPUT ${SITE_DIR}/later.txt
  COMMAND ${CMAKE_SOURCE_DIR}/tools/assets/web_later.sh ${BREVALIS_WEB_DATA} ${SITE_DIR} ${WEB_FIRST_SHEETS}
  DEPENDS ${WEB_DATA_STAMP} ${CMAKE_BINARY_DIR}/web_data.txt ${CMAKE_SOURCE_DIR}/tools/assets/web_later.sh)
add_custom_target(web_later DEPENDS ${SITE_DIR}/later.txt)
add_dependencies(brevalis web_later)

# The page and its touch controls, as they are.
add_custom_command(
  OUTPUT ${SITE_DIR}/index.html ${SITE_DIR}/touch.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/touch.js ${SITE_DIR}/touch.js
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/touch.js)
add_custom_target(page ALL DEPENDS ${SITE_DIR}/index.html ${SITE_DIR}/touch.js)

# The rules under node, for the replay digest test.
add_executable(brevalis_replay_node ${CMAKE_SOURCE_DIR}/web/replay_main.cpp)
target_link_libraries(brevalis_replay_node PRIVATE brevalis_core)
set_target_properties(brevalis_replay_node PROPERTIES SUFFIX .js)
target_link_options(brevalis_replay_node PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sSINGLE_FILE=1
                    -sALLOW_MEMORY_GROWTH=1)
