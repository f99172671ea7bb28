# MP4/AAC clips are decoded with FFmpeg's libavformat and libavcodec, compiled against their
# headers and opened when the first clip is decoded (clip_decode.cpp), so they are not linked.
pkg_check_modules(TESSALINE_LIBAV REQUIRED libavformat libavcodec libavutil)
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_LIBAV_INCLUDE_DIRS})
target_link_libraries(${TESSALINE_LIB} PRIVATE ${CMAKE_DL_LIBS})
