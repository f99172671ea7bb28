# Theme and widgets: the fonts compiled into the program (the toolkit comes with the shell).
pkg_check_modules(TESSALINE_THEME_FT REQUIRED IMPORTED_TARGET freetype2)
# (the atlas files' checksum)
pkg_check_modules(TESSALINE_THEME_XXHASH REQUIRED IMPORTED_TARGET libxxhash)
find_package(OpenGL REQUIRED)

target_link_libraries(${TESSALINE_LIB} PUBLIC PkgConfig::TESSALINE_THEME_FT PkgConfig::TESSALINE_THEME_XXHASH OpenGL::GL)

# The compiled-in faces. They are the versions Debian 12's font packages and the npm packages
# ship, not always the latest releases: Noto Sans Arabic 2.005, Noto Sans Hebrew 3.000, Noto Music
# 2.000, EB Garamond 0.016 (the 12-point cut, CFF outlines), Bravura 1.392
# (@vexflow-fonts/bravura) and Vazirmatn UI 33.003 (TrueType, from the font's own npm package
# vazirmatn; Debian 12 has no Vazirmatn package).
set(theme_fonts
  font_vazirmatn_ui ${TESSALINE_NODE_MODULES}/vazirmatn/misc/UI/fonts/ttf/Vazirmatn-UI-Regular.ttf
  font_noto_sans_arabic /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
  font_noto_sans_hebrew /usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf
  font_noto_music /usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf
  font_bravura ${TESSALINE_NODE_MODULES}/@vexflow-fonts/bravura/bravura.otf
  font_eb_garamond /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf
  font_ubuntu_light_italic_latin ${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-300-italic.woff
  font_noto_color_emoji /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
  font_noto_sans_symbols2 /usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf)
# Faces the shell may already embed for the toolkit's own families.
set(theme_shell_fonts
  font_ubuntu_light_latin ${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-300-normal.woff
  font_ubuntu_light_latin_ext ${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-ext-300-normal.woff
  font_hack_regular /usr/share/fonts/truetype/hack/Hack-Regular.ttf)

include(${TESSALINE_ROOT}/cmake/Embed.cmake)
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

# The real program under a virtual X screen: it draws a page, takes the whole glyph set and quits
# clean (no sanitizer report, no failed assertion) when the desktop asks it to. The sanitizer
# stages of scripts/test run it, when asked, in the Debug builds with ThreadSanitizer and with
# AddressSanitizer and UndefinedBehaviorSanitizer, where those checks are on.
find_program(TESSALINE_PYTHON3 python3)
if(TESSALINE_PYTHON3)
  add_test(NAME ThemeWindow.DrawsAPagePastTheGlyphSwapAndQuitsClean
           COMMAND ${TESSALINE_PYTHON3} ${TESSALINE_ROOT}/client/tests/window_clean_run_check.py
                   $<TARGET_FILE:tessaline> ${TESSALINE_ROOT}/score_reader/tests/fixtures/lilypond-tune.pdf)
  set_tests_properties(ThemeWindow.DrawsAPagePastTheGlyphSwapAndQuitsClean PROPERTIES TIMEOUT 600
                       RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
endif()

# The picture of the "Sign in with Apple" button, drawn for this program by
# assets/make-apple-logo.py, is compiled into it.
tessaline_embed(${TESSALINE_LIB} apple_logo_png ${CMAKE_CURRENT_LIST_DIR}/assets/apple-logo.png)
