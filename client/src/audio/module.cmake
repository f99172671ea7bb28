# Device streams go through PortAudio (its ALSA host API on Linux), opened on the first request for
# a device, so only its header is needed here.
pkg_check_modules(TESSALINE_PORTAUDIO REQUIRED portaudio-2.0)
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_PORTAUDIO_INCLUDE_DIRS})
