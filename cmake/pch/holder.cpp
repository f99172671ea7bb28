// The one source of the targets that make a shared precompiled header (cmake/Tessaline.cmake,
// tessaline_precompile); it does nothing.
int main() { return 0; }
