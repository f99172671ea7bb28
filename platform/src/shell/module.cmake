# The window shell: Dear ImGui 1.86 built from Debian's source package with our configuration,
# its GLFW and OpenGL 3 backends, the fonts and the icon compiled in, and the shell's tests.
include(${TESSALINE_ROOT}/cmake/Embed.cmake)

set(TESSALINE_IMGUI_DIR ${TESSALINE_CACHE}/imgui-1.86)
if(NOT EXISTS ${TESSALINE_IMGUI_DIR}/imgui.cpp)
  message(FATAL_ERROR "Dear ImGui 1.86 is missing from ${TESSALINE_IMGUI_DIR}: run scripts/install-deps.")
endif()

pkg_check_modules(TESSALINE_GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(TESSALINE_STB REQUIRED IMPORTED_TARGET stb)
tessaline_prefer_archives(PkgConfig::TESSALINE_STB)
# The window icon's PNG reader.
pkg_check_modules(TESSALINE_PNG REQUIRED IMPORTED_TARGET libpng16)
# The window's own X calls: the error filter of the kept picture's copies.
pkg_check_modules(TESSALINE_X11 REQUIRED IMPORTED_TARGET x11)
# The smoke program's refused shared-memory image.
pkg_check_modules(TESSALINE_XEXT REQUIRED IMPORTED_TARGET xext)
find_package(OpenGL REQUIRED)
find_package(Freetype REQUIRED)

if(NOT TARGET tessaline_imgui)
  # The fetched sources stay as Debian ships them. The few files a mend touches are copied into
  # the build tree and patched there, each patch of imgui_patches/ saying why, and the copies are
  # compiled in place of the originals. A backend's source goes with the headers it includes by a
  # quoted name, which are looked up beside the including file first.
  find_program(TESSALINE_PATCH patch REQUIRED)
  set(tessaline_imgui_patched ${CMAKE_BINARY_DIR}/imgui-1.86-patched)
  set(tessaline_imgui_mended imgui.cpp imgui_draw.cpp backends/imgui_impl_opengl3.cpp backends/imgui_impl_opengl3_loader.h
    misc/freetype/imgui_freetype.cpp)
  file(GLOB tessaline_imgui_patches CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/imgui_patches/*.patch)
  list(SORT tessaline_imgui_patches)
  set(tessaline_imgui_copies)
  set(tessaline_imgui_steps)
  foreach(f IN LISTS tessaline_imgui_mended)
    list(APPEND tessaline_imgui_copies ${tessaline_imgui_patched}/${f})
    list(APPEND tessaline_imgui_steps COMMAND ${CMAKE_COMMAND} -E copy ${TESSALINE_IMGUI_DIR}/${f}
      ${tessaline_imgui_patched}/${f})
  endforeach()
  foreach(p IN LISTS tessaline_imgui_patches)
    list(APPEND tessaline_imgui_steps COMMAND ${TESSALINE_PATCH} -p1 -s --batch -N -r - -d ${tessaline_imgui_patched} -i ${p})
  endforeach()
  list(TRANSFORM tessaline_imgui_mended PREPEND ${TESSALINE_IMGUI_DIR}/ OUTPUT_VARIABLE tessaline_imgui_originals)
  add_custom_command(OUTPUT ${tessaline_imgui_copies}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${tessaline_imgui_patched}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tessaline_imgui_patched}/backends
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tessaline_imgui_patched}/misc/freetype
    ${tessaline_imgui_steps}
    DEPENDS ${tessaline_imgui_originals} ${tessaline_imgui_patches}
    COMMENT "Patching Dear ImGui"
    VERBATIM)
  add_library(tessaline_imgui STATIC
    ${tessaline_imgui_patched}/imgui.cpp
    ${tessaline_imgui_patched}/imgui_draw.cpp
    ${TESSALINE_IMGUI_DIR}/imgui_tables.cpp
    ${TESSALINE_IMGUI_DIR}/imgui_widgets.cpp
    ${tessaline_imgui_patched}/misc/freetype/imgui_freetype.cpp
    ${TESSALINE_IMGUI_DIR}/backends/imgui_impl_glfw.cpp
    ${tessaline_imgui_patched}/backends/imgui_impl_opengl3.cpp
    ${tessaline_imgui_patched}/backends/imgui_impl_opengl3_loader.h
    ${CMAKE_CURRENT_LIST_DIR}/imgui_item_hooks.cc)
  # Code that is not ours: compiled with its own warnings off, never with -Werror.
  target_compile_options(tessaline_imgui PRIVATE -w)
  # The toolkit's core and widgets, its two largest files, compile at -O1 in a release build,
  # about a third cheaper than at -O3. The board chrome's frame (bench/chrome), which draws the
  # most widgets, did not change beyond the spread of its runs: CPU time a frame, median of each
  # run, ten runs alternating the two builds, 0.072 to 0.077 ms at -O3 and 0.073 to 0.075 ms at
  # -O1 in the runs on a quiet machine, 0.135 to 0.144 and 0.108 to 0.146 ms in those under load.
  set_source_files_properties(${tessaline_imgui_patched}/imgui.cpp ${TESSALINE_IMGUI_DIR}/imgui_widgets.cpp
    PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Release>:-O1>)
  target_compile_definitions(tessaline_imgui PUBLIC
    IMGUI_USER_CONFIG="platform/src/shell/tessaline_imconfig.h")
  # imgui.h and the backends are included by name ("imgui.h", "imgui_impl_glfw.h"); the SYSTEM
  # flag keeps their warnings out of the targets that include them.
  target_include_directories(tessaline_imgui SYSTEM PUBLIC
    ${TESSALINE_IMGUI_DIR} ${TESSALINE_IMGUI_DIR}/backends ${TESSALINE_IMGUI_DIR}/misc/freetype)
  target_include_directories(tessaline_imgui PUBLIC ${TESSALINE_ROOT})
  target_link_libraries(tessaline_imgui PUBLIC PkgConfig::TESSALINE_GLFW OpenGL::GL Freetype::Freetype
    ${CMAKE_DL_LIBS})
endif()

target_link_libraries(${TESSALINE_LIB} PUBLIC tessaline_imgui PRIVATE PkgConfig::TESSALINE_STB PkgConfig::TESSALINE_PNG
                      PkgConfig::TESSALINE_X11)
# OpenGL 3's functions are declared by every inclusion of the GL headers, so that the files of a
# unity batch see them whichever of them includes the headers first (GLFW's does, without them).
target_compile_definitions(${TESSALINE_LIB} PRIVATE GL_GLEXT_PROTOTYPES=1)

# The faces the window and the harness start with. More faces are embedded by their owners with
# tessaline_embed from their own module.cmake.
set(TESSALINE_FONTSOURCE_UBUNTU ${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files)
tessaline_embed(${TESSALINE_LIB} font_ubuntu_light_latin
  ${TESSALINE_FONTSOURCE_UBUNTU}/ubuntu-latin-300-normal.woff)
tessaline_embed(${TESSALINE_LIB} font_ubuntu_light_latin_ext
  ${TESSALINE_FONTSOURCE_UBUNTU}/ubuntu-latin-ext-300-normal.woff)
tessaline_embed(${TESSALINE_LIB} font_hack_regular /usr/share/fonts/truetype/hack/Hack-Regular.ttf)
tessaline_embed(${TESSALINE_LIB} app_icon_png ${CMAKE_CURRENT_LIST_DIR}/assets/tessaline-icon.png)

# The real window under a virtual X screen (Mesa's llvmpipe gives OpenGL 3.3 core). Its source
# is a .cc file so that the test glob of platform/tests leaves it to this program of its own.
add_executable(tessaline_shell_smoke ${TESSALINE_ROOT}/platform/tests/shell_window_smoke.cc)
target_link_libraries(tessaline_shell_smoke PRIVATE ${TESSALINE_LIB} PkgConfig::TESSALINE_X11 PkgConfig::TESSALINE_XEXT)
target_compile_options(tessaline_shell_smoke PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_shell_smoke library.hpp)
add_test(NAME ShellWindow.SmokeUnderXvfb COMMAND tessaline_shell_smoke)
set_tests_properties(ShellWindow.SmokeUnderXvfb PROPERTIES TIMEOUT 120
  RESOURCE_LOCK xvfb)
