/*
 * Raw paths and typed text become display titles or slugs by being decoded to code points,
 * filtered, and encoded again as UTF-8. A stem is first cut from its path and then runs through
 * the same tidying as typed text, so titles from both sources obey one set of rules. Slugs take
 * their own route and keep nothing but alphanumerics and single hyphens.
 */
#include "shared/src/library/text_clean.hpp"

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"

namespace shared::library {

namespace {

// Trailing slashes go first, so "a/b/" gives "b". An empty path, "/", "." and ".." all give an
// empty name.
std::string file_name_of(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

bool is_trim_char(char32_t c) { return base::is_unicode_space(c) || c == U',' || c == U'-' || c == U'\u2013'; }

}  // namespace

std::string tidy(std::string_view text) {
  std::string valid = base::utf8_lossy(text);
  std::u32string s = code_points(valid);
  // Words split at white space, joined by single spaces.
  std::u32string joined;
  // The space is owed, not written, until another word begins; this collapses runs and leaves no
  // space at either end.
  bool pending_space = false;
  for (char32_t c : s) {
    if (base::is_unicode_space(c)) {
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined.push_back(U' ');
    pending_space = false;
    joined.push_back(c);
  }
  size_t b = 0, e = joined.size();
  while (b < e && is_trim_char(joined[b])) ++b;
  while (e > b && is_trim_char(joined[e - 1])) --e;
  std::string out;
  for (size_t i = b; i < e; ++i) base::append_utf8(out, joined[i]);
  return out;
}

std::string sanitized_stem(std::string_view path) {
  std::string name = file_name_of(path);
  size_t dot = name.rfind('.');
  // A leading dot is part of the name, as for a hidden file without extension.
  std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  std::string valid = base::utf8_lossy(stem);
  // Underscores must become spaces before tidying, so that "_a__b_" ends as "a b".
  for (char& c : valid)
    if (c == '_') c = ' ';
  return tidy(valid);
}

std::string slug(std::string_view text) {
  std::string_view t = base::trim_unicode_space(text);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  std::u32string s = code_points(lower(t));
  std::string out;
  for (char32_t c : s) {
    if (is_alphanumeric(c)) {
      base::append_utf8(out, c);
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace shared::library
