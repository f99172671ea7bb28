/*
 * Cleans and checks the text of the account forms without keeping any state. Trimming and
 * character counting both rest on next_scalar(), which walks UTF-8 one character at a time, so
 * limits count characters and not bytes. User names are normalised before they are judged in
 * username_problem(), while is_valid_username() takes its input as it stands. The code checks all
 * end in six_digits() and differ only in whether they trim first.
 */
#include "shared/src/signup_rules/signup_rules.hpp"

#include <algorithm>
#include <cstdint>

namespace shared::signup_rules {

namespace {

// Decodes the scalar value at `i` (advancing it); invalid bytes count as one character each.
char32_t next_scalar(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length; a stray continuation byte matches none of the
  // patterns and counts as 1.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text is read as one byte, which keeps the loop below from
  // reading past the end.
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    // Decodes on a copy of the position, so that start moves only over white space and stays in
    // front of the first other character.
    std::size_t j = start;
    if (!is_white_space(next_scalar(s, j))) break;
    start = j;
  }
  std::size_t end = start;
  // UTF-8 is decoded forwards, so the end is found by remembering where the last non-blank
  // character stopped. "a b" followed by two blanks ends at 3, and the inner blank stays.
  for (std::size_t i = start; i < s.size();) {
    bool ws = is_white_space(next_scalar(s, i));
    if (!ws) end = i;
  }
  return s.substr(start, end - start);
}

std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    next_scalar(s, i);
    ++n;
  }
  return n;
}

bool six_digits(std::string_view s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string normalize_username(std::string_view typed) {
  // Trimming comes first so that an "@" behind leading blanks is found: "  @@Bob " becomes "bob".
  std::string_view t = trim_unicode(typed);
  while (!t.empty() && t.front() == '@') t.remove_prefix(1);
  std::string out(t);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_valid_username(std::string_view name) {
  std::size_t n = scalar_count(name);
  // This check also rules out an empty name, on which front() and back() below would be undefined.
  if (n < 3 || n > 32) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return name.front() != '_' && name.back() != '_';
}

std::optional<std::string> username_problem(std::string_view typed) {
  if (is_valid_username(normalize_username(typed))) return std::nullopt;
  return std::string(kUsernameProblem);
}

std::optional<PasswordProblem> signup_password_problem(std::string_view password, std::string_view confirmation) {
  // Blanks count towards the length and nothing is trimmed. Eight two-byte letters are enough,
  // though they take 16 bytes; the confirmation must then match byte for byte.
  if (scalar_count(password) < 8) return PasswordProblem::TooShort;
  if (password != confirmation) return PasswordProblem::Mismatch;
  return std::nullopt;
}

std::string_view password_problem_sentence(PasswordProblem p) {
  return p == PasswordProblem::TooShort ? kTooShortSentence : kMismatchSentence;
}

std::string normalize_verification_code(std::string_view typed) {
  // Separators vanish but letters stay: "ab-12 3c" becomes "AB123C". A letter typed among digits
  // is therefore kept, and is_plausible_verification_code() then refuses the result.
  std::string out;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z')
      out.push_back(static_cast<char>(c - 'a' + 'A'));
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      out.push_back(c);
  }
  return out;
}

bool is_plausible_verification_code(std::string_view code) { return six_digits(code); }
bool is_plausible_reset_code(std::string_view typed) { return six_digits(trim_unicode(typed)); }
bool is_plausible_deletion_code(std::string_view typed) { return is_plausible_reset_code(typed); }

}  // namespace shared::signup_rules
