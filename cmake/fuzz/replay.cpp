// The main of a fuzz target in the normal build: gives inputs to the target's entry point
// (LLVMFuzzerTestOneInput) one at a time, as libFuzzer would, without fuzzing. Each argument is a
// file or a folder, whose files are given in the order of their names; the empty input goes first,
// as libFuzzer's does. A crash or a failed check of the entry ends the program abnormally. An
// argument that is neither a file nor a folder, a file that cannot be read, or no input at all is
// a failure too, so that a corpus gone missing never passes as replayed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
namespace fs = std::filesystem;

// libFuzzer hands the entry a buffer of exactly the input's size; so does this, on the heap, so
// that a read past its end is as wrong here as there.
int run(const std::vector<char>& bytes) {
  auto buffer = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  return LLVMFuzzerTestOneInput(buffer.get(), bytes.size());
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> files;
      for (fs::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
      if (ec) {
        std::fprintf(stderr, "fuzz replay: cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
        return 2;
      }
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(arg, ec)) {
      inputs.push_back(arg);
    } else {
      std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", arg.c_str());
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "fuzz replay: no inputs\n");
    return 2;
  }
  // libFuzzer's results other than 0 and -1 (keep the input out of the corpus) are reserved.
  const auto accepted = [](int result) { return result == 0 || result == -1; };
  if (!accepted(run({}))) {
    std::fprintf(stderr, "fuzz replay: the empty input returned a reserved result\n");
    return 1;
  }
  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
      std::fprintf(stderr, "fuzz replay: cannot read %s\n", p.c_str());
      return 2;
    }
    // Named before it runs, so that a crash shows which input it was.
    std::printf("%s (%zu bytes)\n", p.c_str(), bytes.size());
    std::fflush(stdout);
    if (!accepted(run(bytes))) {
      std::fprintf(stderr, "fuzz replay: %s returned a reserved result\n", p.c_str());
      return 1;
    }
  }
  std::printf("replayed %zu inputs and the empty one\n", inputs.size());
  return 0;
}
