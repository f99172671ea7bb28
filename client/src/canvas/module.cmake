# The highlighter's multiply pass drawn in a real window under a virtual X screen and read back,
# against ImageMagick's Multiply. Its source is a .cc file so that the test glob of client/tests
# leaves it to this program of its own.
add_executable(tessaline_canvas_multiply_screen ${TESSALINE_ROOT}/client/tests/canvas_multiply_screen.cc)
target_link_libraries(tessaline_canvas_multiply_screen PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_canvas_multiply_screen PRIVATE ${TESSALINE_WARNINGS})
add_test(NAME CanvasHighlighter.MultiplyUnderXvfb COMMAND tessaline_canvas_multiply_screen)
set_tests_properties(CanvasHighlighter.MultiplyUnderXvfb PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb)
