#include "shared/src/crash/crash.hpp"

#include <re2/re2.h>

#include <cstdio>
#include <cstdlib>

namespace shared::crash {

std::string panic_message(const std::exception_ptr& payload) {
  if (!payload) return "<non-string panic payload>";
  try {
    std::rethrow_exception(payload);
  } catch (const char* s) {
    return s ? std::string(s) : std::string("<non-string panic payload>");
  } catch (const std::string& s) {
    return s;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {}
  return "<non-string panic payload>";
}

namespace {

// The white-space characters that end a path when walking back from the project folder, as
// UTF-8 byte sequences, plus the quotes and the opening parenthesis.
constexpr std::string_view kDelimiters[] = {"\t",
                                            "\n",
                                            "\v",
                                            "\f",
                                            "\r",
                                            " ",
                                            "\xC2\x85",
                                            "\xC2\xA0",
                                            "\xE1\x9A\x80",
                                            "\xE2\x80\x80",
                                            "\xE2\x80\x81",
                                            "\xE2\x80\x82",
                                            "\xE2\x80\x83",
                                            "\xE2\x80\x84",
                                            "\xE2\x80\x85",
                                            "\xE2\x80\x86",
                                            "\xE2\x80\x87",
                                            "\xE2\x80\x88",
                                            "\xE2\x80\x89",
                                            "\xE2\x80\x8A",
                                            "\xE2\x80\xA8",
                                            "\xE2\x80\xA9",
                                            "\xE2\x80\xAF",
                                            "\xE2\x81\x9F",
                                            "\xE3\x80\x80",
                                            "\"",
                                            "'",
                                            "("};

// The length of the delimiter that ends exactly at `end` in `s`, 0 when none does.
std::size_t delimiter_ending_at(std::string_view s, std::size_t end) {
  for (std::string_view d : kDelimiters) {
    if (d.empty() || d.size() > end) continue;
    if (s.substr(end - d.size(), d.size()) == d) return d.size();
  }
  return 0;
}

std::string strip_project_prefix(std::string_view line) {
  constexpr std::string_view kProject = "brimwold/";
  const std::size_t at = line.find(kProject);
  if (at == std::string_view::npos || at == 0) return std::string(line);
  const std::string_view before = line.substr(0, at);
  if (before.find('/') == std::string_view::npos && before.find('\\') == std::string_view::npos)
    return std::string(line);
  // Walk back character by character (a UTF-8 character starts at a byte that is not 10xxxxxx).
  std::size_t end = at;
  while (end > 0) {
    if (delimiter_ending_at(line, end) != 0) return std::string(line.substr(0, end)) + std::string(line.substr(at));
    do --end;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80);
  }
  return std::string(line.substr(at));
}

const RE2& compiled(const char* pattern, bool ignore_case) {
  RE2::Options o;
  o.set_case_sensitive(!ignore_case);
  o.set_log_errors(false);
  auto* re = new RE2(pattern, o);  // kept for the process's life
  if (!re->ok()) {
    std::fputs("static redaction pattern is valid\n", stderr);
    std::abort();
  }
  return *re;
}

// RE2's \s is ASCII only, so the Unicode white space of a user name's end is spelled out.
#define TESSALINE_WS "\\s\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"

// Two kinds of build-machine folders: sources unpacked by a package cache in a home folder
// (".cache/src/<index>/<package>/..."), which go whole with the home folder in them, and the
// compiler's own library sources ("/gcc-build/<hash>/...").
const RE2& package_cache() {
  static const RE2& re = compiled("(?:/[^/" TESSALINE_WS "]+)+/\\.cache/src/[^/" TESSALINE_WS "]+/", false);
  return re;
}
const RE2& toolchain() {
  static const RE2& re = compiled("/gcc-build/[0-9a-fA-F]+/", false);
  return re;
}
const RE2& linux_home() {
  static const RE2& re = compiled("/home/[^/" TESSALINE_WS "\\(\\)\\[\\]:,]+(?:/|$)", false);
  return re;
}
const RE2& mac_home() {
  static const RE2& re = compiled("/Users/[^/" TESSALINE_WS "\\(\\)\\[\\]:,]+(?:/|$)", false);
  return re;
}
const RE2& windows_home() {
  static const RE2& re = compiled("[a-z]:\\\\Users\\\\[^/\\\\" TESSALINE_WS "\\(\\)\\[\\]:,]+(?:\\\\|$)", true);
  return re;
}

std::string replaced(std::string s, const RE2& re, std::string_view with) {
  // The replacement is literal: a backslash in it is escaped for RE2's rewrite syntax.
  std::string rewrite;
  for (char c : with) {
    if (c == '\\') rewrite += '\\';
    rewrite += c;
  }
  RE2::GlobalReplace(&s, re, rewrite);
  return s;
}

}  // namespace

std::string sanitize_line(std::string_view line) {
  std::string s = strip_project_prefix(line);
  s = replaced(std::move(s), package_cache(), "<pkgcache>/");
  s = replaced(std::move(s), toolchain(), "<toolchain>/");
  s = replaced(std::move(s), linux_home(), "/home/<user>/");
  s = replaced(std::move(s), mac_home(), "/Users/<user>/");
  s = replaced(std::move(s), windows_home(), "C:\\Users\\<user>\\");
  return s;
}

std::string sanitize_backtrace(std::string_view trace) {
  std::string out;
  std::size_t start = 0;
  while (start < trace.size()) {
    std::size_t nl = trace.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? trace.size() : nl;
    std::size_t line_end = end;
    if (nl != std::string_view::npos && line_end > start && trace[line_end - 1] == '\r') --line_end;
    out += sanitize_line(trace.substr(start, line_end - start));
    out += '\n';
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if ((trace.empty() || trace.back() != '\n') && !out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string format_panic_report(std::string_view message, std::string_view location, std::string_view thread,
                                std::string_view version, std::string_view platform, std::string_view backtrace) {
  std::string r;
  r.reserve(message.size() + location.size() + backtrace.size() + 64);
  r.append("Panic: ").append(message).append("\n");
  r.append("Location: ").append(location).append("\n");
  r.append("Thread: ").append(thread).append("\n");
  r.append("Client: v").append(version).append(" (").append(platform).append(")\n\n");
  r.append(backtrace);
  return r;
}

}  // namespace shared::crash
