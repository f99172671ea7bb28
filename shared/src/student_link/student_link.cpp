/*
 * Finds a room code or a student slug in free text by narrowing it in stages. parse_join_slug
 * trims the text and picks one reading of it (link with a scheme, bare path, host and path, or
 * lone token), token_after cuts the token out of a path, and classify tells slug from code by the
 * dash. Once a reading is picked, a failure further down gives nullopt and no other reading is
 * tried.
 */
#include "shared/src/student_link/student_link.hpp"

#include <array>

namespace shared::student_link {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// Unicode white space at either end (ASCII, NEL, NBSP and the U+2000 block among them).
std::size_t space_len_at(std::string_view s, std::size_t i) {
  // The result is a length in UTF-8 bytes, 0 when the character at i is not white space; i must
  // lie inside s.
  auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  if (c == 0xc2 && i + 1 < s.size() &&
      (static_cast<unsigned char>(s[i + 1]) == 0x85 || static_cast<unsigned char>(s[i + 1]) == 0xa0))
    return 2;
  // Near the end substr returns fewer than three bytes, which compare unequal, so this needs no
  // length check of its own.
  if (c == 0xe1 && s.substr(i, 3) == "\xe1\x9a\x80") return 3;
  if (c == 0xe2 && i + 2 < s.size()) {
    auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8a) || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf)) return 3;
    if (b1 == 0x81 && b2 == 0x9f) return 3;
  }
  if (c == 0xe3 && s.substr(i, 3) == "\xe3\x80\x80") return 3;
  return 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    std::size_t n = space_len_at(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  // Trailing: walk back over the last character while it is white space.
  for (;;) {
    if (s.empty()) break;
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // The white space must fill the text exactly to its end. With a final C2 A0, start steps back
    // from A0 to C2, the length 2 equals the two bytes left, and both are removed.
    if (space_len_at(s, start) != s.size() - start) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

std::optional<JoinTarget> classify(std::string_view token) {
  // A dash settles the kind before any length check, because a code holds only letters and digits
  // while a slug needs at least two pieces. So "Anna-B" becomes the slug "anna-b", "abc123" the
  // room "ABC123", and "abc12" is too short for a room and gives nothing.
  if (token.find('-') != std::string_view::npos) {
    std::string slug = lowered(token);
    if (is_student_slug(slug)) return Student{slug};
    return std::nullopt;
  }
  if (token.size() < 6 || token.size() > 16) return std::nullopt;
  std::string code;
  for (char c : token) {
    if (!alnum(c)) return std::nullopt;
    code += upper(c);
  }
  return Room{code};
}

std::optional<JoinTarget> token_after(std::string_view path, std::string_view prefix) {
  if (path.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view token = path.substr(prefix.size());
  // The query or fragment goes first, so that a slash before it becomes the last character and can
  // be dropped next: "/join/abc123/?x=1" leaves "abc123/", then "abc123". One closing slash is
  // forgiven; a further slash rejects the token. An empty token falls through to classify, which
  // refuses it by length.
  token = token.substr(0, token.find_first_of("?#"));
  if (!token.empty() && token.back() == '/') token.remove_suffix(1);
  if (token.find('/') != std::string_view::npos) return std::nullopt;
  return classify(token);
}

std::optional<JoinTarget> from_host_and_path(std::string_view text) {
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view authority = text.substr(0, slash);
  // The path keeps its leading slash, as the prefix "/join/" below expects it.
  std::string_view path = text.substr(slash);
  // Anything from the first colon on, such as a port, is ignored. The host is compared in lower
  // case, but the path prefix must match exactly.
  std::string host = lowered(authority.substr(0, authority.find(':')));
  if (host.empty()) return std::nullopt;
  const std::array<std::string, 6> hosts = {"localhost",
                                            "127.0.0.1",
                                            std::string(kWebDomain),
                                            "www." + std::string(kWebDomain),
                                            std::string(kSecondWebDomain),
                                            "www." + std::string(kSecondWebDomain)};
  bool known = false;
  for (const auto& h : hosts) known = known || h == host;
  if (!known) return std::nullopt;
  return token_after(path, "/join/");
}

}  // namespace

bool is_student_slug(std::string_view text) {
  if (text.size() > 64) return false;
  std::size_t pieces = 0, start = 0;
  for (;;) {
    std::size_t dash = text.find('-', start);
    std::string_view piece = text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
    // An empty piece means empty text or a dash that is leading, trailing or doubled. Upper case
    // fails in the loop below, which is why classify lowers the token first.
    if (piece.empty()) return false;
    for (char c : piece)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    ++pieces;
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  // "anna" alone is one piece and no slug; "anna-b2" has two and passes.
  return pieces >= 2;
}

std::optional<JoinTarget> parse_join_slug(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text.empty()) return std::nullopt;
  auto sep = text.find("://");
  if (sep != std::string_view::npos) {
    std::string scheme = lowered(text.substr(0, sep));
    if (scheme.empty()) return std::nullopt;
    std::string_view rest = text.substr(sep + 3);
    if (scheme == "http" || scheme == "https") return from_host_and_path(rest);
    // In this scheme "join" stands directly after the "://", where a web link has its host, so the
    // prefix has no leading slash and no host is checked.
    if (scheme == "tessaline") return token_after(rest, "join/");
    return std::nullopt;
  }
  if (text.front() == '/') return token_after(text, "/join/");
  // Text with a slash but no scheme is read as a link whose scheme was left off, so its host must
  // still be a known one.
  if (text.find('/') != std::string_view::npos) return from_host_and_path(text);
  return classify(text);
}

std::string student_join_url(std::string_view base, std::string_view slug) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  // The slug goes in as given, neither checked nor lowered; the caller passes one that
  // is_student_slug accepts if the link is to be read back.
  return std::string(base) + "/join/" + std::string(slug);
}

}  // namespace shared::student_link
