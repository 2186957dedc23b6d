# The browser build (emscripten): the libraries come as static archives built from Debian's
# source packages into LF_WEB_DEPS (scripts/web.sh), linked by path so that no emscripten port
# is ever fetched; the header-only ones are copies of Debian's headers in LF_WEB_HEADERS.
set(LF_WEB_DEPS "" CACHE PATH "Prefix holding the browser build's SDL2, SDL2_ttf, SDL2_image, SDL2_mixer, freetype and Box2D")
set(LF_WEB_HEADERS "" CACHE PATH "Folder holding Debian's fmt, nlohmann, glm and CLI headers")
set(LF_WEB_FONT "" CACHE FILEPATH "The UI font packed into the data file")
foreach(var LF_WEB_DEPS LF_WEB_HEADERS LF_WEB_FONT)
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${var} (${${var}}) does not exist; build the web version with scripts/web.sh")
  endif()
endforeach()

function(lf_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(archives)
  foreach(name ${ARGN})
    set(archive ${LF_WEB_DEPS}/lib/lib${name}.a)
    if(NOT EXISTS ${archive})
      message(FATAL_ERROR "${archive} is missing; scripts/web.sh builds it")
    endif()
    list(APPEND archives ${archive})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${archives}"
    INTERFACE_INCLUDE_DIRECTORIES "${LF_WEB_DEPS}/include/SDL2;${LF_WEB_DEPS}/include")
endfunction()
lf_web_library(SDL2::SDL2 SDL2)
lf_web_library(SDL2_ttf::SDL2_ttf SDL2_ttf freetype)
lf_web_library(SDL2_image::SDL2_image SDL2_image)
lf_web_library(SDL2_mixer::SDL2_mixer SDL2_mixer)
lf_web_library(box2d::box2d box2d)

foreach(target glm::glm nlohmann_json::nlohmann_json fmt::fmt CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${LF_WEB_HEADERS})
endforeach()
# fmt without its compiled library: the same code, from its headers.
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

# Native WebAssembly exceptions, in every object and at the link.
add_compile_options(-fwasm-exceptions)
# clang 14 has coroutines only as experimental.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# The page, its data file (the shipped assets and the font) and the browser's storage.
function(lf_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(web ${CMAKE_SOURCE_DIR}/web)
  # Library functions SDL's audio calls from JavaScript; a response file keeps the quoting.
  file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.rsp
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
  target_link_options(${target} PRIVATE
    "@${CMAKE_BINARY_DIR}/web-library-funcs.rsp"
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sMINIFY_HTML=0
    -sEXPORTED_RUNTIME_METHODS=[ENV,FS,IDBFS,UTF8ToString] -lidbfs.js
    --shell-file ${web}/shell.html --pre-js ${web}/pre.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/streaming@/assets/streaming"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/resources@/assets/resources"
    "SHELL:--preload-file ${LF_WEB_FONT}@/fonts/ui.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${web}/shell.html ${web}/pre.js ${LF_WEB_FONT})
endfunction()

# Whole archives (the engine's self-registering types): wasm-ld knows the flags, CMake's
# Emscripten platform does not say so.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# EM_ASM blocks name their arguments $0, $1 (after -Wpedantic, so per file).
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/app/Browser.cpp PROPERTIES
  COMPILE_OPTIONS -Wno-dollar-in-identifier-extension)
