# The notes tool: prints the notes the reader reads from a PDF, bar by bar, for the reading corpus.
add_executable(tessaline_score_notes ${CMAKE_CURRENT_LIST_DIR}/tools/score_notes.cc)
target_link_libraries(tessaline_score_notes PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_score_notes PRIVATE ${TESSALINE_WARNINGS})
# The corpus held to its engravers' own truth: fails when a figure falls below the committed one.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME ReadingCorpus.FiguresHoldAgainstTheEngraversTruth
           COMMAND ${Python3_EXECUTABLE} ${TESSALINE_ROOT}/score_reader/tests/corpus/compare.py
                   --tool $<TARGET_FILE:tessaline_score_notes> --corpus ${TESSALINE_ROOT}/score_reader/tests/corpus
                   --check)
endif()
