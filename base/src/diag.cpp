#include "base/src/diag.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace base {
namespace {

std::mutex& diag_mutex() {
  static std::mutex m;
  return m;
}

void write_whole(std::string_view text, DiagStream stream) {
  std::FILE* f = stream == DiagStream::Err ? stderr : stdout;
  // One fwrite of the finished line under a lock shared by both streams: stdio locks the FILE
  // for the call, and the mutex keeps our own lines on the two streams in order.
  std::lock_guard<std::mutex> lock(diag_mutex());
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

}  // namespace

void diag(std::string_view tag, std::string_view message, DiagStream stream) {
  std::string line;
  line.reserve(tag.size() + message.size() + 4);
  line += '[';
  line += tag;
  line += "] ";
  line += message;
  line += '\n';
  write_whole(line, stream);
}

void diag_err(std::string_view tag, std::string_view message) { diag(tag, message, DiagStream::Err); }

void diag_line(std::string_view text, DiagStream stream) {
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';
  write_whole(line, stream);
}

}  // namespace base
