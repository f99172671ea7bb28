# The highlighter's multiply pass drawn in a real window under a virtual X screen and read back,
# against ImageMagick's Multiply. Its source is a .cc file so that the test glob of client/tests
# leaves it to this program of its own.
add_executable(tessaline_canvas_multiply_screen ${TESSALINE_ROOT}/client/tests/canvas_multiply_screen.cc)
target_link_libraries(tessaline_canvas_multiply_screen PRIVATE ${TESSALINE_WHOLE})
target_compile_options(tessaline_canvas_multiply_screen PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_canvas_multiply_screen library.hpp)
add_test(NAME CanvasHighlighter.MultiplyUnderXvfb COMMAND tessaline_canvas_multiply_screen)
set_tests_properties(CanvasHighlighter.MultiplyUnderXvfb PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb)

# The tool that measures the stamped glyphs' ink in the compiled-in fonts; its output table is
# committed (shared/src/stamp_ink/ratio_table.inc) and rewritten by running it again.
add_executable(tessaline_measure_glyph_ratios ${CMAKE_CURRENT_LIST_DIR}/glyph_ratios/measure_glyph_ratios.cc)
target_link_libraries(tessaline_measure_glyph_ratios PRIVATE ${TESSALINE_WHOLE})
target_compile_options(tessaline_measure_glyph_ratios PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_measure_glyph_ratios library.hpp)
# `ninja glyph_ratios` measures again into the committed table.
add_custom_target(glyph_ratios
  COMMAND tessaline_measure_glyph_ratios ${TESSALINE_ROOT}/shared/src/stamp_ink/ratio_table.inc
    UbuntuLight=${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-300-normal.woff
    UbuntuLightExt=${TESSALINE_NODE_MODULES}/@fontsource/ubuntu/files/ubuntu-latin-ext-300-normal.woff
    Vazirmatn=${TESSALINE_NODE_MODULES}/vazirmatn/misc/UI/fonts/ttf/Vazirmatn-UI-Regular.ttf
    NotoSansArabic=/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
    NotoSansHebrew=/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf
    NotoMusic=/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf
    Bravura=${TESSALINE_NODE_MODULES}/@vexflow-fonts/bravura/bravura.otf
    EBGaramond=/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf
  DEPENDS tessaline_measure_glyph_ratios)
if(TARGET ${TESSALINE_TESTS})
  add_dependencies(${TESSALINE_TESTS} tessaline_measure_glyph_ratios)
endif()

# The overlays over a page (viewfinder, pointers, flashes, comment badges, pins with their takes,
# arrival beacons) drawn in a real window under a virtual X screen, one picture a scene, compared
# with the pictures kept in client/tests/canvas_overlays_screens.
tessaline_window_pictures(tessaline_canvas_overlays_screens canvas_overlays_screens.cc
                          CanvasOverlays.EachOverlayUnderXvfb ${TESSALINE_ROOT}/client/tests/canvas_overlays_screens)
# The scenes are a library of their own, apart from the window program that shows them.
target_sources(tessaline_canvas_overlays_screens PRIVATE ${TESSALINE_ROOT}/client/tests/canvas_overlays_screens_scenes.cc)

# A LilyPond page transposed up a tone, its new ink painted by the transposed-notation layer in a
# real window under a virtual X screen, compared with the pictures kept in
# client/tests/canvas_transposed_screen.
tessaline_window_pictures(tessaline_canvas_transposed_screen canvas_transposed_screen.cc
                          CanvasTransposed.ALilyPondPageUnderXvfb ${TESSALINE_ROOT}/client/tests/canvas_transposed_screen)
