# The page dump: prints the drawing primitives of the pages of a score PDF.
add_executable(tessaline_score_dump ${CMAKE_CURRENT_SOURCE_DIR}/tools/score_dump.cpp)
target_link_libraries(tessaline_score_dump PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_score_dump PRIVATE ${TESSALINE_WARNINGS})
