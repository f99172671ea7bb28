// The program that makes the benchmarks' shared precompiled header (bench/CMakeLists.txt); it does
// nothing.
int main() { return 0; }
