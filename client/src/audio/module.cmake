# Device streams go through PortAudio (its ALSA host API on Linux).
pkg_check_modules(TESSALINE_PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
target_link_libraries(${TESSALINE_LIB} PRIVATE PkgConfig::TESSALINE_PORTAUDIO)
