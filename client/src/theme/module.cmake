# Theme and widgets: the fonts compiled into the program, and the toolkit they draw with.
pkg_check_modules(TESSALINE_THEME_FT REQUIRED IMPORTED_TARGET freetype2)
find_package(OpenGL REQUIRED)

if(NOT TARGET tessaline_imgui)
  # The window shell normally provides the toolkit; this keeps the theme buildable on its own.
  set(theme_imgui ${TESSALINE_CACHE}/imgui-1.86)
  add_library(tessaline_imgui STATIC
    ${theme_imgui}/imgui.cpp ${theme_imgui}/imgui_draw.cpp ${theme_imgui}/imgui_tables.cpp
    ${theme_imgui}/imgui_widgets.cpp ${theme_imgui}/misc/freetype/imgui_freetype.cpp)
  target_compile_options(tessaline_imgui PRIVATE -w)
  target_compile_definitions(tessaline_imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE
    IMGUI_DISABLE_OBSOLETE_FUNCTIONS "ImDrawIdx=unsigned int")
  target_include_directories(tessaline_imgui SYSTEM PUBLIC ${theme_imgui} ${theme_imgui}/misc/freetype)
  target_link_libraries(tessaline_imgui PUBLIC PkgConfig::TESSALINE_THEME_FT)
  target_link_libraries(${TESSALINE_LIB} PUBLIC tessaline_imgui)
endif()
target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_THEME_FT OpenGL::GL)

# The compiled-in faces. Vazirmatn comes as WOFF2 subsets, which FreeType reads directly.
set(theme_fonts
  font_vazirmatn_arabic ${TESSALINE_NODE_MODULES}/@fontsource/vazirmatn/files/vazirmatn-arabic-400-normal.woff2
  font_noto_sans_arabic /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
  font_noto_sans_hebrew /usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf
  font_noto_music /usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf
  font_bravura ${TESSALINE_NODE_MODULES}/@vexflow-fonts/bravura/bravura.otf
  font_eb_garamond /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf
  font_noto_color_emoji /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
# Faces the shell may already embed for the toolkit's own families.
set(theme_shell_fonts
  font_ubuntu_light_latin ${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-300-normal.woff
  font_ubuntu_light_latin_ext ${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-ext-300-normal.woff
  font_hack_regular /usr/share/fonts/truetype/hack/Hack-Regular.ttf)

if(COMMAND tessaline_embed)
  get_property(theme_taken GLOBAL PROPERTY TESSALINE_EMBEDDED_SYMBOLS)
  set(all ${theme_fonts} ${theme_shell_fonts})
  list(LENGTH all n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET all ${i} sym)
    list(GET all ${j} path)
    if(NOT sym IN_LIST theme_taken)
      tessaline_embed(${TESSALINE_LIB} ${sym} ${path})
    endif()
  endforeach()
  target_compile_definitions(${TESSALINE_LIB} PUBLIC TESSALINE_THEME_EMBEDDED_FONTS=1)
else()
  # Until the embedding function is available the same files are read at start.
  set(defs "")
  set(all ${theme_fonts} ${theme_shell_fonts})
  list(LENGTH all n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET all ${i} sym)
    list(GET all ${j} path)
    string(TOUPPER ${sym} up)
    list(APPEND defs "TESSALINE_PATH_${up}=\"${path}\"")
  endforeach()
  target_compile_definitions(${TESSALINE_LIB} PRIVATE ${defs})
endif()
