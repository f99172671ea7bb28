# The export tool: turns a score read from a PDF into MusicXML, packed MusicXML and MIDI.
add_executable(tessaline_score_export ${CMAKE_CURRENT_LIST_DIR}/tools/score_export.cc)
target_link_libraries(tessaline_score_export PRIVATE ${TESSALINE_LIB})
target_compile_options(tessaline_score_export PRIVATE ${TESSALINE_WARNINGS})
# Every corpus PDF exported and its files held to xmllint, unzip, mido, the engravers' MIDI and
# MuseScore 3's reading of the MusicXML.
if(EXISTS /usr/bin/python3)
  add_test(NAME ReadingCorpus.ExportedFilesPassTheOutsideChecks
           COMMAND /usr/bin/python3 ${TESSALINE_ROOT}/score_reader/tests/export_corpus.py
                   --tool $<TARGET_FILE:tessaline_score_export>
                   --corpus ${TESSALINE_ROOT}/score_reader/tests/corpus
                   --schemas ${TESSALINE_ROOT}/score_reader/tests/schemas/musicxml-4.0
                   --figures ${TESSALINE_ROOT}/score_reader/tests/export_figures.txt
                   --lilypond ties-over,tuplets,voices,suite,twelve --musescore --check)
endif()
