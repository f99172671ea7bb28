# The MusicXML export tests of the document actions build their scores with the score reader's
# export test support (score_reader/tests/export_support.hpp), whose definitions are compiled here
# too.
if(TARGET ${TESSALINE_TESTS})
  target_sources(${TESSALINE_TESTS} PRIVATE ${TESSALINE_ROOT}/score_reader/tests/export_support.cpp
                                            ${TESSALINE_ROOT}/score_reader/tests/export_written_support.cpp)
endif()
