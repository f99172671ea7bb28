# Camera page turning: motion JPEG frames are decoded by libjpeg-turbo, and the neural network
# runtime is opened at run time (runtime.cpp), so it is not linked. scripts/fetch_onnxruntime.sh
# puts the runtime and the face detector into the build folder's lib/tessaline; an installed
# program finds them in <prefix>/lib/tessaline.
find_package(JPEG REQUIRED)
tessaline_prefer_archives(JPEG::JPEG)
target_link_libraries(${TESSALINE_LIB} PRIVATE JPEG::JPEG ${CMAKE_DL_LIBS})
install(DIRECTORY ${CMAKE_BINARY_DIR}/lib/tessaline/ DESTINATION lib/tessaline OPTIONAL)
