/*
 * Recognises composers and works in free text by comparing it with the built-in tables. Text and
 * aliases go through the same normalisation before they are compared as whole words, while
 * catalogue numbers are rewritten into the tables' written form and compared exactly. match_work
 * joins the two, trying numbers first and popular names second. Where several rows fit, the first
 * in table order wins, so the order of the tables is part of the behaviour.
 */
#include "shared/src/library/catalogue.hpp"

#include <re2/re2.h>

#include <algorithm>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

namespace {

// Decodes one code point of valid UTF-8 at i, advancing i.
char32_t next_char(std::string_view s, size_t& i) {
  // Needs i inside the text and on a lead byte. In the longer forms i moves first and the bytes
  // are then counted back from it: C3 A9 gives (3 << 6) | 0x29, which is U+00E9.
  auto b = [&](size_t k) { return char32_t(uint8_t(s[k])); };
  char32_t c = b(i);
  if (c < 0x80) return ++i, c;
  if (c < 0xE0) return i += 2, ((c & 0x1F) << 6) | (b(i - 1) & 0x3F);
  if (c < 0xF0) return i += 3, ((c & 0x0F) << 12) | ((b(i - 2) & 0x3F) << 6) | (b(i - 1) & 0x3F);
  i += 4;
  return ((c & 0x07) << 18) | ((b(i - 3) & 0x3F) << 12) | ((b(i - 2) & 0x3F) << 6) | (b(i - 1) & 0x3F);
}

// Expects lower case. "kv" and "k" share one form so that both spellings meet the same table
// entry; "op", "opus" and whatever is not listed become "Op.".
std::string_view written_prefix(std::string_view lowered) {
  if (lowered == "bwv") return "BWV";
  if (lowered == "kv" || lowered == "k") return "K.";
  if (lowered == "rv") return "RV";
  if (lowered == "hwv") return "HWV";
  if (lowered == "woo") return "WoO";
  if (lowered == "hob") return "Hob.";
  if (lowered == "d") return "D.";
  return "Op.";
}

// The catalogues that name one composer's works, so a number identifies the work alone.
bool composer_specific(std::string_view number) {
  // The trailing space is part of the test, so the prefix must be a whole word of the written
  // form.
  for (std::string_view p : {"BWV ", "K. ", "RV ", "HWV "})
    if (number.starts_with(p)) return true;
  return false;
}

}  // namespace

std::string normalize_words(std::string_view text) {
  std::string low = lower(text);
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < low.size();) {
    char32_t c = next_char(low, i);
    if (!is_alphanumeric(c)) {
      // A separator is only remembered here and written before the next word, so leading, trailing
      // and repeated ones leave no stray spaces: " Suite, No. 1!" gives "suite no 1".
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(' ');
    gap = false;
    base::append_utf8(out, c);
  }
  return out;
}

// Both texts must already be normalised. The added spaces make word edges of the ends too, so
// "bach" is found in "bach suite" but not in "offenbach".
bool contains_words(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return false;
  std::string h = fmt::format(" {} ", haystack), n = fmt::format(" {} ", needle);
  return h.find(n) != std::string::npos;
}

// Looks for an alias anywhere in the text. With two composers named, table order decides, not
// which one comes first in the text.
const ComposerEntry* find_composer(std::string_view text) {
  std::string words = normalize_words(text);
  for (const auto& row : composer_table())
    for (auto alias : row.aliases)
      if (contains_words(words, normalize_words(alias))) return &row;
  return nullptr;
}

// Unlike find_composer, the whole text must equal a name or alias, so extra words give null.
const ComposerEntry* composer_named(std::string_view text) {
  std::string words = normalize_words(text);
  if (words.empty()) return nullptr;
  for (const auto& row : composer_table()) {
    if (normalize_words(row.name) == words) return &row;
    for (auto alias : row.aliases)
      if (normalize_words(alias) == words) return &row;
  }
  return nullptr;
}

std::vector<std::string> extract_catalog_refs(std::string_view text) {
  // Static, so the pattern is compiled once. The leading \b keeps the "op" in "shop 12" from
  // counting as a prefix.
  static const RE2 pattern(
      R"((?i)\b(bwv|kv|k|rv|hwv|woo|hob|d|op|opus)\.?\s*(\d+[a-z]?)(?:\s*,?\s*(?:no|nr|n)\.?\s*(\d+))?)");
  std::vector<std::string> out;
  re2::StringPiece input(text.data(), text.size());
  re2::StringPiece prefix, number, sub;
  // Each call moves input past its match, which gives text order and ends the loop. Repeated
  // numbers are kept.
  while (RE2::FindAndConsume(&input, pattern, &prefix, &number, &sub)) {
    std::string lowered(prefix.data(), prefix.size());
    for (char& c : lowered)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    std::string_view written = written_prefix(lowered);
    std::string ref = fmt::format("{} {}", written, std::string_view(number.data(), number.size()));
    // Only opus numbers keep the part after "No.": "opus 28, nr 4" gives "Op. 28 No. 4", while "K.
    // 331 no 1" gives "K. 331".
    if (written == "Op." && !sub.empty()) ref += fmt::format(" No. {}", std::string_view(sub.data(), sub.size()));
    out.push_back(std::move(ref));
  }
  return out;
}

std::optional<MatchedWork> match_work(std::string_view text) {
  const ComposerEntry* c = find_composer(text);
  std::vector<std::string> refs = extract_catalog_refs(text);
  std::string words = normalize_words(text);
  const WorkEntry* found = nullptr;
  if (!refs.empty()) {
    for (const auto& w : work_table()) {
      if (!w.catalogue_number) continue;
      // An opus number is shared by many composers, so it counts only when the text also names the
      // work's composer.
      bool considered = composer_specific(*w.catalogue_number) || (c && w.composer == c->name);
      if (!considered) continue;
      if (std::find(refs.begin(), refs.end(), *w.catalogue_number) != refs.end()) {
        found = &w;
        break;
      }
    }
  }
  // Reached also when numbers were present but none matched. Without a recognised composer, the
  // aliases of all works are tried.
  if (!found) {
    for (const auto& w : work_table()) {
      if (c && w.composer != c->name) continue;
      for (auto alias : w.aliases)
        if (contains_words(words, normalize_words(alias))) {
          found = &w;
          break;
        }
      if (found) break;
    }
  }
  if (!found) return std::nullopt;
  MatchedWork m;
  std::string title(found->title);
  // The key is added only if the title has no " in " yet, which avoids naming it twice. A title
  // "Sonata" with key "A major" and number "K. 331" becomes "Sonata in A major, K. 331".
  if (found->catalogue_number && found->key && title.find(" in ") == std::string::npos)
    m.title = fmt::format("{} in {}, {}", title, *found->key, *found->catalogue_number);
  else if (found->catalogue_number)
    m.title = fmt::format("{}, {}", title, *found->catalogue_number);
  else
    m.title = title;
  m.composer = std::string(found->composer);
  const ComposerEntry* row = composer_named(found->composer);
  m.era = row ? std::string(row->era) : "Classical";
  if (found->key) m.key = std::string(*found->key);
  return m;
}

}  // namespace shared::library
