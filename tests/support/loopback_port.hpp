#pragma once
// Outside servers a test starts on loopback take a free port themselves and write it into a file
// once they listen; the test waits for that file. (A port picked by the test could be taken by
// another process before the server binds it.)
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace test_support {

// A fresh path for the port file, in the temporary folder.
inline std::filesystem::path port_file_path(const std::string& tag) {
  static int n = 0;
  return std::filesystem::temp_directory_path() /
         (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".port");
}

// The port the server wrote (within about ten seconds); none when it never did.
inline std::optional<uint16_t> wait_for_port_file(const std::filesystem::path& path) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(path);
    int port = 0;
    if (in >> port && port > 0 && port < 65536) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return static_cast<uint16_t>(port);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace test_support
