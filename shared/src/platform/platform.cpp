/*
 * Edits the query of a server address as plain text, without decoding it. Both public editors cut
 * the fragment off first, look for their own parameter among the query pieces, and return the
 * address unchanged if it is there. Otherwise they make sure of a root path, append the parameter
 * and put the fragment back at the end.
 */
#include "shared/src/platform/platform.hpp"

#include <vector>

namespace shared::platform {

namespace {

struct Split {
  std::string_view base;
  std::string_view fragment;  // with its '#'
};

Split split_fragment(std::string_view url) {
  const auto hash = url.find('#');
  if (hash == std::string_view::npos) return {url, {}};
  return {url.substr(0, hash), url.substr(hash)};
}

// The pieces are views into the given text, which must outlive them. A "?" with nothing after it
// yields one empty piece.
std::vector<std::string_view> query_pieces(std::string_view url) {
  std::vector<std::string_view> pieces;
  const auto q = url.find('?');
  if (q == std::string_view::npos) return pieces;
  std::string_view query = url.substr(q + 1);
  while (true) {
    const auto amp = query.find('&');
    pieces.push_back(query.substr(0, amp));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pieces;
}

bool is_digits(std::string_view s) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool is_semver(std::string_view text) {
  int parts = 0;
  while (true) {
    // A trailing dot leaves an empty last part, which is_digits refuses, so "1.2." fails as "1.2"
    // does.
    const auto dot = text.find('.');
    if (!is_digits(text.substr(0, dot))) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 3;
}

std::string with_root_path(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const auto after = scheme + 3;
  const auto at = url.find_first_of("/?", after);
  if (at == std::string_view::npos) return std::string(url) + "/";
  if (url[at] == '/') return std::string(url);
  std::string out(url.substr(0, at));
  out += '/';
  out += url.substr(at);
  return out;
}

std::string tag_ws_url(std::string_view url, std::string_view version) {
  const Split s = split_fragment(url);
  const std::string rooted = with_root_path(s.base);
  for (std::string_view piece : query_pieces(rooted))
    if (piece.size() >= 2 && piece.substr(0, 2) == "p=") return std::string(url);
  std::string out = rooted;
  out += rooted.find('?') == std::string::npos ? '?' : '&';
  out += "p=";
  out += kPlatform;
  if (is_semver(version)) {
    out += "&v=";
    out += version;
  }
  out += s.fragment;
  return out;
}

std::string request_deferred_markups(std::string_view url) {
  const Split s = split_fragment(url);
  for (std::string_view piece : query_pieces(s.base))
    if (piece == "dm=1") return std::string(url);
  std::string out = with_root_path(s.base);
  out += out.find('?') == std::string::npos ? '?' : '&';
  out += "dm=1";
  out += s.fragment;
  return out;
}

}  // namespace shared::platform
