#include "base/src/diag.hpp"

#include "base/src/utf8.hpp"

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

std::string log_escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence_at(text, i);
    // C0 and DEL are one byte; C1 is C2 80 to C2 9F.
    const bool control = n == 0 || (n == 1 && (b < 0x20 || b == 0x7F)) ||
                         (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F);
    if (!control) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const std::size_t escaped = n == 0 ? 1 : n;
    for (std::size_t k = 0; k < escaped; ++k) escape(static_cast<unsigned char>(text[i + k]));
    i += escaped;
  }
  return out;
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
