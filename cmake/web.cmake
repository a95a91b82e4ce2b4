# The browser build: WebAssembly + WebGL 2, made with Debian's emscripten (emcmake cmake; see
# scripts/install-deps-web, which builds the libraries below into build/web-deps/prefix). The game
# code is the desktop's; the browser gets its own frame loop (src/frontend/web/web_main.cpp), HTTP
# (src/platform/http_client_web.cpp), sandbox events without a thread and SVG drawing by the page.
# Output in PLOVANE_WEB_OUT, what a web server serves: the page from web/ (with its manifest and
# service worker), the icons drawn from the logo, plovane.js + plovane.wasm, plovane.data +
# plovane-data.js (the content and the fonts cut down to the glyphs the game uses); `make web` then
# adds plovane-build.js (the version) and the compressed copies (scripts/web-compress.mjs).

set(PLOVANE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "libraries built for the web")
set(PLOVANE_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "where the page and its files go")
set(DEPS "${PLOVANE_WEB_DEPS}")
set(OUT "${PLOVANE_WEB_OUT}")
if(NOT EXISTS "${DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${DEPS}: run scripts/install-deps-web")
endif()

# The coroutine names come from <experimental/coroutine> (src/web_compat): clang 14 says so each time.
add_compile_options(-Wall -Wextra -Wpedantic -fexceptions -Wno-deprecated-experimental-coroutine)
# As on the desktop: no fused multiply-add, so that both builds round alike (replays compare them).
add_compile_options(-ffp-contract=off)
if(PLOVANE_WERROR)
  add_compile_options(-Werror)
endif()
# The toolchain's gaps (<coroutine>, floating-point from_chars) are filled in front of its headers.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/web_compat")
include_directories(SYSTEM "${DEPS}/include" "${DEPS}/include/SDL2" "${DEPS}/include/bullet")

# Native-only sources and the browser's replacements for them (the page links the front end in; it has
# no window module to open): the engine's by name, the program's module loader, and of the window's
# front end its module entry and librsvg's SVG drawing (the page draws SVG itself, src/frontend/web).
set(NATIVE_ONLY "/(http_client|sandbox_events)\\.cpp$")

file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp src/sandbox/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "${NATIVE_ONLY}")
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/progress/*.cpp src/runner/*.cpp src/ui/*.cpp src/rewards/*.cpp src/ads/*.cpp src/content/*.cpp)
file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/frame/*.cpp src/app/*.cpp src/frontend/window/*.cpp src/frontend/web/*.cpp)
list(REMOVE_ITEM APP_SOURCES "${CMAKE_SOURCE_DIR}/src/app/main.cpp" "${CMAKE_SOURCE_DIR}/src/app/window_module.cpp"
  "${CMAKE_SOURCE_DIR}/src/frontend/window/svg_picture.cpp")

add_executable(plovane ${PLATFORM_SOURCES} ${GAME_SOURCES} ${APP_SOURCES})
set_target_properties(plovane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${OUT}")
target_include_directories(plovane PRIVATE src)
target_compile_definitions(plovane PRIVATE PLOVANE_CONTENT_DIR="/content" PLOVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(plovane PRIVATE
  "${DEPS}/lib/libSDL2_ttf.a" "${DEPS}/lib/libfreetype.a" "${DEPS}/lib/libSDL2_mixer.a" "${DEPS}/lib/libSDL2.a"
  "${DEPS}/lib/libBulletDynamics.a" "${DEPS}/lib/libBulletCollision.a" "${DEPS}/lib/libLinearMath.a"
  "${DEPS}/lib/libsqlite3.a")
target_link_options(plovane PRIVATE
  -fexceptions
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','UTF8ToString']"
  # SDL_mixer's calls into the JS library (their names start with a $, kept out of the command line).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json")

# ---- Data: the content and the fonts, cut down to the glyphs the game's strings use -------------------
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(EMSCRIPTEN_TOOLS "${EMSCRIPTEN_ROOT_PATH}/tools")
if(NOT EXISTS "${EMSCRIPTEN_TOOLS}/file_packager.py")
  set(EMSCRIPTEN_TOOLS "/usr/share/emscripten/tools")
endif()
file(GLOB_RECURSE CONTENT_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set(FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
add_custom_command(
  OUTPUT "${FONT_DIR}/dejavu/DejaVuSans.ttf" "${FONT_DIR}/wqy/wqy-microhei.ttc"
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-fonts" "${CMAKE_SOURCE_DIR}" "${FONT_DIR}"
  DEPENDS ${CONTENT_FILES} "${CMAKE_SOURCE_DIR}/scripts/web-fonts" ${PLATFORM_SOURCES} ${GAME_SOURCES} ${APP_SOURCES}
  COMMENT "Fonts with the glyphs the game uses")
# The fonts go where the desktop's text rasteriser looks for them.
add_custom_command(
  OUTPUT "${OUT}/plovane.data" "${OUT}/plovane-data.js"
  COMMAND Python3::Interpreter "${EMSCRIPTEN_TOOLS}/file_packager.py" plovane.data
    --preload "${CMAKE_SOURCE_DIR}/content@/content" "${FONT_DIR}@/usr/share/fonts/truetype"
    --exclude "*.md" --js-output=plovane-data.js --no-node
  DEPENDS ${CONTENT_FILES} "${FONT_DIR}/dejavu/DejaVuSans.ttf" "${FONT_DIR}/wqy/wqy-microhei.ttc"
  WORKING_DIRECTORY "${OUT}"
  COMMENT "Packing the content")

# ---- The page ---------------------------------------------------------------------------------------
file(GLOB PAGE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
set(PAGE_OUTPUTS)
foreach(f ${PAGE_FILES})
  get_filename_component(name "${f}" NAME)
  add_custom_command(OUTPUT "${OUT}/${name}" COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${OUT}/${name}"
    DEPENDS "${f}")
  list(APPEND PAGE_OUTPUTS "${OUT}/${name}")
endforeach()
# The home-screen icons, drawn from the game's logo.
find_program(NODE_EXECUTABLE node REQUIRED)
set(ICONS "${OUT}/icon-192.png" "${OUT}/icon-512.png" "${OUT}/icon-maskable-192.png" "${OUT}/icon-maskable-512.png")
add_custom_command(OUTPUT ${ICONS}
  COMMAND "${NODE_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/web-icons.mjs" "${CMAKE_SOURCE_DIR}/content/art/ui/logo.svg" "${OUT}"
  DEPENDS "${CMAKE_SOURCE_DIR}/content/art/ui/logo.svg" "${CMAKE_SOURCE_DIR}/scripts/web-icons.mjs"
  COMMENT "Home-screen icons")
file(MAKE_DIRECTORY "${OUT}")
add_custom_target(plovane_web_files ALL DEPENDS "${OUT}/plovane.data" ${PAGE_OUTPUTS} ${ICONS})
