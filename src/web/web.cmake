# The program as a web page, built with Emscripten: the page, its script, the
# .wasm and the font, in DUALREFLEX_WEB_SITE. Included by the top-level
# CMakeLists.txt when the compiler is Emscripten's.
set(DUALREFLEX_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the web page is built")
set(DUALREFLEX_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf CACHE FILEPATH
  "The monospaced font shipped with the page (Debian's fonts-dejavu-core)")
set(DUALREFLEX_FONT_LICENSE /usr/share/doc/fonts-dejavu-core/copyright CACHE FILEPATH
  "The font's licence")

# C++ exceptions carry the run-time errors; Emscripten leaves them off unless asked.
target_compile_options(dualreflex_flags INTERFACE -fexceptions)
target_link_options(dualreflex_flags INTERFACE -fexceptions)

dualreflex_layer(dualreflex_web
  src/web/page.cpp
  src/web/web_display.cpp
  src/web/web_keyboard.cpp
  src/web/web_tones.cpp
  src/web/web_printer_port.cpp)
target_link_libraries(dualreflex_web PUBLIC dualreflex_web_rules dualreflex_printer)

add_executable(dualreflex_page src/web_main.cpp)
target_link_libraries(dualreflex_page PRIVATE dualreflex_calculator dualreflex_web)
set_target_properties(dualreflex_page PROPERTIES OUTPUT_NAME dualreflex SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${DUALREFLEX_WEB_SITE})
# Asyncify lets the program wait for keys and tones in plain blocking calls
# while the browser runs on. No threads: the page works from any static host.
target_link_options(dualreflex_page PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 -sMODULARIZE -sEXPORT_NAME=createDualreflex -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=[_dualreflex_run,_dualreflex_key,_dualreflex_text,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[ccall,stringToUTF8,lengthBytesUTF8])

set(page_files index.html style.css page.js)
set(site_files)
foreach(file ${page_files})
  add_custom_command(OUTPUT ${DUALREFLEX_WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/src/web/page/${file} ${DUALREFLEX_WEB_SITE}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/web/page/${file})
  list(APPEND site_files ${DUALREFLEX_WEB_SITE}/${file})
endforeach()
add_custom_command(OUTPUT ${DUALREFLEX_WEB_SITE}/DejaVuSansMono.ttf ${DUALREFLEX_WEB_SITE}/DejaVuSansMono-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${DUALREFLEX_FONT} ${DUALREFLEX_WEB_SITE}/DejaVuSansMono.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${DUALREFLEX_FONT_LICENSE} ${DUALREFLEX_WEB_SITE}/DejaVuSansMono-LICENSE.txt
  DEPENDS ${DUALREFLEX_FONT} ${DUALREFLEX_FONT_LICENSE})
list(APPEND site_files ${DUALREFLEX_WEB_SITE}/DejaVuSansMono.ttf)
add_custom_target(dualreflex_site ALL DEPENDS ${site_files})
