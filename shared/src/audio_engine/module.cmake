# MP4/AAC clips are decoded with FFmpeg's libavformat and libavcodec.
pkg_check_modules(TESSALINE_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_link_libraries(${TESSALINE_LIB} PRIVATE PkgConfig::TESSALINE_LIBAV)
