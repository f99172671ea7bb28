# The picture of the "Sign in with Apple" button, drawn for this program by
# assets/make-apple-logo.py, is compiled into it.
tessaline_embed(${TESSALINE_LIB} apple_logo_png ${CMAKE_CURRENT_LIST_DIR}/assets/apple-logo.png)
