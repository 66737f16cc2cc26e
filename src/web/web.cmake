# The program as a web page, built with Emscripten: the page, its script, the
# .wasm and the font, in DUALREFLEX_WEB_SITE. Included by the top-level
# CMakeLists.txt when the compiler is Emscripten's.
set(DUALREFLEX_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the web page is built")
set(DUALREFLEX_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf CACHE FILEPATH
  "The monospaced font shipped with the page (Debian's fonts-dejavu-core)")
set(DUALREFLEX_FONT_LICENSE /usr/share/doc/fonts-dejavu-core/copyright CACHE FILEPATH
  "The font's licence")

# C++ exceptions carry the run-time errors; Emscripten leaves them off unless asked.
# Optimized for size across all the libraries at link time, as the whole page
# is a download; no run-time type information beyond what the exceptions
# need (the page's code asks none: no typeid, no dynamic_cast). Emscripten's
# -Oz turns off the compiler's inlining of functions not marked inline, and
# with it the inlining of the standard library's one-line members, each then
# a call; -finline-functions puts it back (5 KB less to download). A
# function that catches (the list below) is marked never to be inlined, so
# that its catch stays in a function of that name, and so are the large
# functions that it calls, which would otherwise make each of their calls
# one through JavaScript (invoke_*).
target_compile_options(dualreflex_flags INTERFACE -fexceptions -fno-rtti -flto -Oz -finline-functions)
target_link_options(dualreflex_flags INTERFACE -flto -Oz)

dualreflex_layer(dualreflex_web
  src/web/page.cpp
  src/web/web_display.cpp
  src/web/web_keyboard.cpp
  src/web/web_tones.cpp
  src/web/web_printer_port.cpp)
target_link_libraries(dualreflex_web PUBLIC dualreflex_web_rules dualreflex_printer)

# The screen's program (web_main.cpp) and, for the builder's panel, the
# command line's own code run on an argument vector (web_command.cpp), in one
# module.
add_library(dualreflex_page_screen OBJECT src/web_main.cpp)
target_link_libraries(dualreflex_page_screen PUBLIC dualreflex_calculator dualreflex_web)
add_library(dualreflex_page_command OBJECT src/web_command.cpp)
target_link_libraries(dualreflex_page_command PUBLIC dualreflex_cli)
add_executable(dualreflex_page $<TARGET_OBJECTS:dualreflex_page_screen> $<TARGET_OBJECTS:dualreflex_page_command>)
target_link_libraries(dualreflex_page PRIVATE dualreflex_calculator dualreflex_cli dualreflex_web)
set_target_properties(dualreflex_page PROPERTIES OUTPUT_NAME dualreflex SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${DUALREFLEX_WEB_SITE})

# The Python with Debian's fonttools (python3-fonttools, python3-brotli), which
# cuts the font down and lists the functions below; Debian's own first, before
# any other python3 on PATH.
find_program(DUALREFLEX_SITE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(DUALREFLEX_SITE_PYTHON python3)
execute_process(COMMAND ${DUALREFLEX_SITE_PYTHON} -c "import fontTools.subset, brotli"
  RESULT_VARIABLE fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
  message(FATAL_ERROR "${DUALREFLEX_SITE_PYTHON} has no fontTools with WOFF2: "
    "run scripts/install-deps.sh web (python3-fonttools, python3-brotli)")
endif()
set(site_source ${PROJECT_SOURCE_DIR}/src/web/site)

# Asyncify lets the program wait for keys and tones in plain blocking calls
# while the browser runs on. No threads: the page works from any static host.
# Asyncify instruments only the functions that can be on the stack during
# such a wait: those that call a wait directly, and the screen's program's
# own that reach the keyboard or the tones through their interfaces
# (indirect calls, which Asyncify is told to ignore otherwise). As the
# module is built with inlining, such a call may be inlined into any of the
# program's functions: every function of the calculator, the console and the
# screen's entry is taken (the list that asyncify_add.py makes of them), and
# so are the functions that call one of them. A function elsewhere that
# reaches a wait through an interface needs its room or object here too (the
# browser tests then hang at its first wait).
set(asyncify_waits ${CMAKE_CURRENT_BINARY_DIR}/asyncify_waits.txt)
add_custom_command(OUTPUT ${asyncify_waits}
  COMMAND ${DUALREFLEX_SITE_PYTHON} ${site_source}/asyncify_add.py ${CMAKE_NM} ${asyncify_waits}
    $<TARGET_OBJECTS:dualreflex_page_screen> $<TARGET_FILE:dualreflex_calculator> $<TARGET_FILE:dualreflex_console>
  DEPENDS ${site_source}/asyncify_add.py ${site_source}/asyncify_remove.py dualreflex_page_screen
    dualreflex_calculator dualreflex_console
  COMMAND_EXPAND_LISTS VERBATIM)
# The command line's code never waits, so Asyncify leaves its functions as
# they are even where they catch (the list that asyncify_remove.py makes of
# the libraries).
set(asyncify_remove ${CMAKE_CURRENT_BINARY_DIR}/asyncify_remove.txt)
add_custom_command(OUTPUT ${asyncify_remove}
  COMMAND ${DUALREFLEX_SITE_PYTHON} ${site_source}/asyncify_remove.py ${CMAKE_NM} ${asyncify_remove}
    $<TARGET_OBJECTS:dualreflex_page_command> $<TARGET_FILE:dualreflex_cli> $<TARGET_FILE:dualreflex_chart>
    $<TARGET_FILE:dualreflex_acoustics> $<TARGET_FILE:dualreflex_build_plan> $<TARGET_FILE:dualreflex_box_drawing>
    $<TARGET_FILE:dualreflex_search>
    --others $<TARGET_OBJECTS:dualreflex_page_screen> $<TARGET_FILE:dualreflex_calculator>
    $<TARGET_FILE:dualreflex_web> $<TARGET_FILE:dualreflex_printer> $<TARGET_FILE:dualreflex_web_rules>
    $<TARGET_FILE:dualreflex_console> $<TARGET_FILE:dualreflex_base>
  DEPENDS ${site_source}/asyncify_remove.py dualreflex_page_command dualreflex_page_screen dualreflex_cli
    dualreflex_chart dualreflex_acoustics dualreflex_build_plan dualreflex_box_drawing dualreflex_search
    dualreflex_calculator dualreflex_web dualreflex_printer
    dualreflex_web_rules dualreflex_console dualreflex_base
  COMMAND_EXPAND_LISTS VERBATIM)

# Emscripten's exceptions cost a call through JavaScript for every call that
# an exception could pass, so only the functions that catch one are built to
# catch: the list that catching_functions.py makes of the names below. An
# exception passes the others without running their destructors, which only
# leaks what they held, once, on the way to the catch that ends a design or
# the program. (Native wasm exceptions would be cheap, but Asyncify cannot yet
# instrument them.)
set(catching
  "dualreflex_run"
  "dualreflex::Program::run()"
  "dualreflex::LineInput::inputText(*"
  "dualreflex::LineInput::keepLine(*"
  "dualreflex_command"
  "dualreflex::runDesigns(*"
  "dualreflex::Reporter::print(*"
  "dualreflex::computeRequest(*")
set(catching_list ${CMAKE_CURRENT_BINARY_DIR}/catching_functions.txt)
add_custom_command(OUTPUT ${catching_list}
  COMMAND ${DUALREFLEX_SITE_PYTHON} ${site_source}/catching_functions.py ${CMAKE_NM} ${catching_list}
    ${catching} --in $<TARGET_OBJECTS:dualreflex_page_command> $<TARGET_OBJECTS:dualreflex_page_screen>
    $<TARGET_FILE:dualreflex_cli> $<TARGET_FILE:dualreflex_calculator> $<TARGET_FILE:dualreflex_console>
  DEPENDS ${site_source}/catching_functions.py dualreflex_page_command dualreflex_page_screen dualreflex_cli
    dualreflex_calculator dualreflex_console
  COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(dualreflex_link_lists DEPENDS ${asyncify_waits} ${asyncify_remove} ${catching_list})
add_dependencies(dualreflex_page dualreflex_link_lists)
set_property(TARGET dualreflex_page APPEND PROPERTY LINK_DEPENDS ${asyncify_waits} ${asyncify_remove} ${catching_list})
target_link_options(dualreflex_page PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 -sASYNCIFY_IGNORE_INDIRECT
  # A catching function calls through JavaScript (invoke_*), and may wait.
  "-sASYNCIFY_IMPORTS=[invoke_*]"
  -sASYNCIFY_ADD=@${asyncify_waits} -sASYNCIFY_REMOVE=@${asyncify_remove}
  -sEXCEPTION_CATCHING_ALLOWED=@${catching_list}
  # The page and the panel's worker (panel_worker.js) each load a module.
  -sMODULARIZE -sEXPORT_NAME=createDualreflex -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=0
  "-sINCOMING_MODULE_JS_API=[onAbort,instantiateWasm]" -sTEXTDECODER=2 -sSUPPORT_ERRNO=0 -sDYNAMIC_EXECUTION=0
  # The small allocator (the page allocates little), no setjmp anywhere, and
  # no file system: the panel's files live in the module's memory
  # (MemoryFileSystem, cli/memory_files.h).
  -sMALLOC=emmalloc -sSUPPORT_LONGJMP=0 -sFILESYSTEM=0
  -sEXPORTED_FUNCTIONS=[_dualreflex_run,_dualreflex_key,_dualreflex_text,_dualreflex_command,_dualreflex_take_file,_dualreflex_give_file,_dualreflex_options,_dualreflex_kept,_dualreflex_kept_size,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[ccall,stringToUTF8,lengthBytesUTF8,HEAPU8])

# Binaryen's optimizer once more over the finished module, after the steps
# that Emscripten runs past its own (Asyncify, the minified imports and
# exports): about 1 KB less to download; its control flow flattened and
# rebuilt first (--flatten --rereloop) and optimized twice, 1 KB less again.
# Debian's binaryen, which Emscripten uses too; the same WebAssembly
# features (the first version's).
find_program(DUALREFLEX_WASM_OPT wasm-opt PATHS /usr/bin NO_DEFAULT_PATH)
find_program(DUALREFLEX_WASM_OPT wasm-opt)
if(NOT DUALREFLEX_WASM_OPT)
  message(FATAL_ERROR "No wasm-opt: run scripts/install-deps.sh web (Debian's binaryen)")
endif()
add_custom_command(TARGET dualreflex_page POST_BUILD
  COMMAND ${DUALREFLEX_WASM_OPT} --flatten --rereloop -Oz -Oz --low-memory-unused --zero-filled-memory --mvp-features
    ${DUALREFLEX_WEB_SITE}/dualreflex.wasm -o ${DUALREFLEX_WEB_SITE}/dualreflex.wasm
  VERBATIM)

# The page's files go into the site minified: the scripts and the style sheet
# by Debian's esbuild (Debian's own first), each as it is (the scripts stay
# classic scripts, their top-level names and every property name as they
# are, the text as UTF-8), the HTML by minify_html.py; the manifest as it is.
find_program(DUALREFLEX_ESBUILD esbuild PATHS /usr/bin NO_DEFAULT_PATH)
find_program(DUALREFLEX_ESBUILD esbuild)
if(NOT DUALREFLEX_ESBUILD)
  message(FATAL_ERROR "No esbuild, which minifies the page's scripts and style sheet: "
    "run scripts/install-deps.sh web (Debian's esbuild)")
endif()
set(minify_js_css ${DUALREFLEX_ESBUILD} --minify --charset=utf8 --log-level=warning)
# Emscripten's script for the module too, after the link (it leaves the
# script's own names long without the Closure Compiler, which Debian lacks):
# its top-level name (createDualreflex) and every property name stay.
add_custom_command(TARGET dualreflex_page POST_BUILD
  COMMAND ${minify_js_css} ${DUALREFLEX_WEB_SITE}/dualreflex.js --outfile=${DUALREFLEX_WEB_SITE}/dualreflex.js
    --allow-overwrite
  VERBATIM)
set(page_files index.html style.css page.js plot.js panel.js panel_worker.js manifest.webmanifest)
set(site_files)
foreach(file ${page_files})
  set(source ${PROJECT_SOURCE_DIR}/src/web/page/${file})
  set(built ${DUALREFLEX_WEB_SITE}/${file})
  if(file MATCHES "[.](js|css)$")
    add_custom_command(OUTPUT ${built}
      COMMAND ${minify_js_css} ${source} --outfile=${built}
      DEPENDS ${source} VERBATIM)
  elseif(file MATCHES "[.]html$")
    add_custom_command(OUTPUT ${built}
      COMMAND ${DUALREFLEX_SITE_PYTHON} ${site_source}/minify_html.py ${source} ${built}
      DEPENDS ${source} ${site_source}/minify_html.py VERBATIM)
  else()
    add_custom_command(OUTPUT ${built}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${built}
      DEPENDS ${source} VERBATIM)
  endif()
  list(APPEND site_files ${built})
endforeach()
# The font, cut to the glyphs of code page 437 and of the page's own text
# (its sources: the minified files hold no character that they do not).
list(TRANSFORM page_files PREPEND ${PROJECT_SOURCE_DIR}/src/web/page/ OUTPUT_VARIABLE page_sources)
add_custom_command(OUTPUT ${DUALREFLEX_WEB_SITE}/DejaVuSansMono.woff2
  COMMAND ${DUALREFLEX_SITE_PYTHON} ${site_source}/subset_font.py ${DUALREFLEX_FONT}
    ${PROJECT_SOURCE_DIR}/src/base/cp437.cpp ${DUALREFLEX_WEB_SITE}/DejaVuSansMono.woff2 ${page_sources}
  DEPENDS ${site_source}/subset_font.py ${DUALREFLEX_FONT} ${PROJECT_SOURCE_DIR}/src/base/cp437.cpp ${page_sources})
add_custom_command(OUTPUT ${DUALREFLEX_WEB_SITE}/DejaVuSansMono-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${DUALREFLEX_FONT_LICENSE} ${DUALREFLEX_WEB_SITE}/DejaVuSansMono-LICENSE.txt
  DEPENDS ${DUALREFLEX_FONT_LICENSE})
set(icons icon.svg icon-192.png icon-512.png icon-maskable-512.png)
list(TRANSFORM icons PREPEND ${DUALREFLEX_WEB_SITE}/ OUTPUT_VARIABLE icon_files)
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${DUALREFLEX_SITE_PYTHON} ${site_source}/make_icons.py ${DUALREFLEX_WEB_SITE}
  DEPENDS ${site_source}/make_icons.py)
list(APPEND site_files ${DUALREFLEX_WEB_SITE}/DejaVuSansMono.woff2 ${DUALREFLEX_WEB_SITE}/DejaVuSansMono-LICENSE.txt
  ${icon_files})

# The service worker keeps every file the page loads (not the licence), under
# a version made of their contents (as built: minified); it is minified too.
set(cached_files ${page_files} dualreflex.js dualreflex.wasm DejaVuSansMono.woff2 ${icons})
# (dualreflex.js and .wasm come with the target dualreflex_page.)
set(cached_paths ${page_files} DejaVuSansMono.woff2 ${icons})
list(TRANSFORM cached_paths PREPEND ${DUALREFLEX_WEB_SITE}/)
list(JOIN cached_files "," cached_list)
set(stamped_worker ${CMAKE_CURRENT_BINARY_DIR}/sw.stamped.js)
add_custom_command(OUTPUT ${DUALREFLEX_WEB_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${DUALREFLEX_WEB_SITE} -DTEMPLATE=${site_source}/sw.js.in
    -DFILES=${cached_list} -DOUTPUT=${stamped_worker} -P ${site_source}/stamp_worker.cmake
  COMMAND ${minify_js_css} ${stamped_worker} --outfile=${DUALREFLEX_WEB_SITE}/sw.js
  DEPENDS ${site_source}/sw.js.in ${site_source}/stamp_worker.cmake ${cached_paths} dualreflex_page VERBATIM)
list(APPEND site_files ${DUALREFLEX_WEB_SITE}/sw.js)
add_custom_target(dualreflex_site ALL DEPENDS ${site_files})
