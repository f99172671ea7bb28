# The order tool: prints the played order of a score read from a PDF, for the reading corpus.
add_executable(tessaline_score_order ${CMAKE_CURRENT_LIST_DIR}/tools/score_order.cc)
target_link_libraries(tessaline_score_order PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_score_order PRIVATE ${TESSALINE_WARNINGS})
# The played order held to the engravers' own unrolled MIDI.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME ReadingCorpus.PlayedOrderEqualsTheEngraversUnrolledMidi
           COMMAND ${Python3_EXECUTABLE} ${TESSALINE_ROOT}/score_reader/tests/corpus/played/compare_order.py
                   --order-tool $<TARGET_FILE:tessaline_score_order>
                   --notes-tool $<TARGET_FILE:tessaline_score_notes>)
endif()
