# The page dump: prints the drawing primitives of the pages of a score PDF.
add_executable(tessaline_score_dump ${CMAKE_CURRENT_SOURCE_DIR}/tools/score_dump.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/tools/score_dump_fonts.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/tools/score_dump_scene.cpp)
target_link_libraries(tessaline_score_dump PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_score_dump PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_score_dump library.hpp)
# The generator of the glyph prints table (run by scripts/fixtures/make-glyph-prints).
add_executable(tessaline_glyph_prints ${CMAKE_CURRENT_SOURCE_DIR}/tools/glyph_prints_gen.cpp)
target_link_libraries(tessaline_glyph_prints PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_glyph_prints PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_glyph_prints library.hpp)
# The generator of the outline template rows (run by scripts/fixtures/make-outline-templates).
add_executable(tessaline_outline_templates ${CMAKE_CURRENT_SOURCE_DIR}/tools/outline_templates_gen.cpp)
target_link_libraries(tessaline_outline_templates PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_outline_templates PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_outline_templates library.hpp)
# The generator of the Bravura outline rows (run by scripts/fixtures/make-outline-rows).
add_executable(tessaline_outline_rows ${CMAKE_CURRENT_SOURCE_DIR}/tools/outline_rows_gen.cpp)
target_link_libraries(tessaline_outline_rows PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_outline_rows PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_outline_rows library.hpp)
# The font readers' tests compare outlines with FreeType drawing the same fonts.
if(TARGET ${TESSALINE_TESTS})
  pkg_check_modules(TESSALINE_READER_FT REQUIRED IMPORTED_TARGET freetype2)
  target_link_libraries(${TESSALINE_TESTS} PRIVATE PkgConfig::TESSALINE_READER_FT)
endif()
