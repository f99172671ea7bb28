/*
 * Filters, searches and sorts score records, comparing text in a folded form: lower case, with
 * common Latin accents removed. A query splits the search text into terms and at most one musical
 * key, tests each record with matches, then sorts the survivors by keys folded once per record.
 * Both sides of a comparison must be folded the same way, so the terms, the haystack and the sort
 * keys all go through fold or fold_into. Musical keys are likewise compared only after
 * canonical_key has brought them to one spelling. The result points into the caller's vector of
 * scores and holds only as long as that vector is unchanged.
 */
#include "shared/src/library/query.hpp"

#include <algorithm>
#include <filesystem>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/query_detail.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

using namespace query_detail;

namespace query_detail {

// No library and "default" both mean the whole collection, so a record passes there even if its
// library_ids are empty.
bool in_library(const ScoreRecord& s, const std::optional<std::string>& library) {
  if (!library || *library == "default") return true;
  return std::find(s.library_ids.begin(), s.library_ids.end(), *library) != s.library_ids.end();
}

std::string_view strip_hashes(std::string_view s) {
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  return s;
}

}  // namespace query_detail

namespace {

// Expects a character that is already lower case; capitals pass through untouched. Only letters
// that reduce to a single base letter are listed, so ß and æ stay as they are.
char32_t fold_char(char32_t c) {
  switch (c) {
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
    case 0xE4:
    case 0xE5:
    case 0x101: return U'a';
    case 0xE7:
    case 0x107:
    case 0x10D: return U'c';
    case 0x10F:
    case 0x111: return U'd';
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB:
    case 0x113:
    case 0x11B: return U'e';
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
    case 0x12B: return U'i';
    case 0x142: return U'l';
    case 0xF1:
    case 0x144:
    case 0x148: return U'n';
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF8:
    case 0x14D: return U'o';
    case 0x159: return U'r';
    case 0x15B:
    case 0x161: return U's';
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0x16B:
    case 0x16F: return U'u';
    case 0xFD:
    case 0xFF: return U'y';
    case 0x17A:
    case 0x17C:
    case 0x17E: return U'z';
    default: return c;
  }
}

// ASCII is handled inline: adding 32 turns 'A' (65) into 'a' (97). Everything else goes to the
// Unicode table lookup.
char32_t lower_latin(char32_t c) { return c < 0x80 ? ((c >= U'A' && c <= U'Z') ? c + 32 : c) : simple_lower(c); }

// Decodes one code point of valid UTF-8 at i, advancing i.
char32_t next_char(std::string_view s, size_t& i) {
  // The cast through uint8_t matters where char is signed: a byte such as 0xC3 would otherwise
  // become a huge value and miss the length tests below.
  auto b = [&](size_t k) { return char32_t(uint8_t(s[k])); };
  char32_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  if (c < 0xE0) {
    // The lead byte gives the length and its low bits the top of the code point. For é, C3 A9,
    // this is (0x03 << 6) | 0x29 = 0xE9. The continuation bytes are not checked, so the text must
    // hold complete sequences.
    char32_t r = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F);
    i += 2;
    return r;
  }
  if (c < 0xF0) {
    char32_t r = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return r;
  }
  char32_t r = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
  i += 4;
  return r;
}

std::vector<std::string> split_space(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0, start = 0;
  while (i < s.size()) {
    size_t at = i;
    char32_t c = next_char(s, i);
    // Decoding whole characters lets multi-byte spaces split the text too. Since start moves past
    // each space, a run of spaces gives no empty pieces.
    if (base::is_unicode_space(c)) {
      if (at > start) out.emplace_back(s.substr(start, at - start));
      start = i;
    }
  }
  if (s.size() > start) out.emplace_back(s.substr(start));
  return out;
}

}  // namespace

namespace query_detail {

// The text is folded before it is split, so the terms can be searched directly in a haystack.
// Leading hashes are dropped as they are for tags there: "#Étude" becomes "etude", and a lone "#"
// disappears.
std::vector<std::string> terms_of(std::string_view text) {
  std::vector<std::string> out;
  for (auto& piece : split_space(fold(text))) {
    std::string_view t = strip_hashes(piece);
    if (!t.empty()) out.emplace_back(t);
  }
  return out;
}

// Terms match as substrings, in any order and in any field; an empty list matches everything.
bool contains_all(std::string_view hay, const std::vector<std::string>& terms) {
  for (const auto& t : terms)
    if (hay.find(t) == std::string_view::npos) return false;
  return true;
}

// The key argument must already be in canonical form, since only the signature is converted here.
// A missing or unreadable signature matches no key.
bool key_is(const std::optional<std::string>& signature, const std::string& key) {
  if (!signature) return false;
  auto k = canonical_key(*signature);
  return k && *k == key;
}

}  // namespace query_detail

namespace {

// The last component of a path (a trailing slash ignored), as text.
std::string last_component_text(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // With trailing slashes gone, "scores/Trio.pdf" gives "Trio.pdf", and a path without a slash is
  // its own last component.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == ".." || name == "/") return {};
  return base::utf8_lossy(name);
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

namespace {

// Appends the folded text to out.
void fold_into(std::string& out, std::string_view text) {
  // One pass for the common case: ASCII, and Latin letters below U+0250 that lower-case one to
  // one (not U+0130, which becomes two); the folded form is never longer than the text there.
  // Anything else takes the full Unicode lower-casing of the whole text, which knows contexts.
  size_t start = out.size();
  out.resize(start + text.size());
  char* w = out.data() + start;
  size_t i = 0, n = text.size();
  const char* t = text.data();
  while (i < n) {
    uint8_t b = uint8_t(t[i]);
    if (b < 0x80) {
      *w++ = (b >= 'A' && b <= 'Z') ? char(b + 32) : char(b);
      ++i;
      continue;
    }
    // Lead bytes C2 to C9 cover U+0080 to U+027F, and the next test cuts that range at U+0250. A
    // truncated or malformed sequence leaves the loop here as well and takes the slow path.
    if (b < 0xC2 || b > 0xC9 || i + 1 >= n || (uint8_t(t[i + 1]) & 0xC0) != 0x80) break;
    char32_t c = (char32_t(b & 0x1F) << 6) | (uint8_t(t[i + 1]) & 0x3F);
    if (c >= 0x250 || c == 0x130) break;
    c = fold_char(lower_latin(c));
    if (c < 0x80) {
      *w++ = char(c);
    } else {
      *w++ = char(0xC0 | (c >> 6));
      *w++ = char(0x80 | (c & 0x3F));
    }
    i += 2;
  }
  // Reaching the end means the single pass handled everything; the buffer is cut to what was
  // written, since é takes two bytes in the text and one as 'e'.
  if (i == n) {
    out.resize(size_t(w - out.data()));
    return;
  }
  // The partial result is thrown away and the whole text folded again, because lower must see all
  // of it. Whatever out held before this call is kept.
  out.resize(start);
  std::string low = lower(text);
  for (size_t k = 0; k < low.size();) base::append_utf8(out, fold_char(next_char(low, k)));
}

}  // namespace

std::string fold(std::string_view text) {
  std::string out;
  fold_into(out, text);
  return out;
}

// Equality for names as people type them: " DVOŘÁK " and "Dvorak" are the same.
bool same(std::string_view a, std::string_view b) {
  return fold(base::trim_unicode_space(a)) == fold(base::trim_unicode_space(b));
}

namespace {

// Natural order of two texts that are folded already.
std::strong_ordering natural_cmp_folded(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      std::string_view ra(a.data() + i, ie - i), rb(b.data() + j, je - j);
      while (!ra.empty() && ra.front() == '0') ra.remove_prefix(1);
      while (!rb.empty() && rb.front() == '0') rb.remove_prefix(1);
      // Without leading zeros the longer run is the larger number, and runs of equal length
      // compare as text. No conversion to an integer takes place, so runs of any length work
      // without overflow.
      if (ra.size() != rb.size())
        return ra.size() < rb.size() ? std::strong_ordering::less : std::strong_ordering::greater;
      if (auto c = ra.compare(rb); c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
      i = ie;
      j = je;
      continue;
    }
    // UTF-8 bytes compare in code point order, so the first differing byte decides as the
    // differing characters would.
    if (a[i] != b[j]) return uint8_t(a[i]) < uint8_t(b[j]) ? std::strong_ordering::less : std::strong_ordering::greater;
    ++i;
    ++j;
  }
  // One text is used up: the shorter one comes first, as "suite" before "suite 2".
  bool a_end = i >= a.size(), b_end = j >= b.size();
  if (a_end && b_end) return std::strong_ordering::equal;
  return a_end ? std::strong_ordering::less : std::strong_ordering::greater;
}

// The sort keys of one score, folded once per query instead of once per comparison.
struct SortKeys {
  const ScoreRecord* score;
  std::string title;                    // folded
  std::optional<std::string> composer;  // folded "surname whole-name", when there is a composer
};

// Only the first composer counts. "Clara Schumann" becomes "schumann clara schumann": the last
// word sorts first and the whole name then separates people who share it. A name made only of
// spaces has no last word, hence the check for empty words.
SortKeys keys_of(const ScoreRecord& s, bool with_composer = true) {
  SortKeys k{&s, fold(s.title), std::nullopt};
  if (with_composer && !s.composers.empty() && !s.composers[0].empty()) {
    auto words = split_space(s.composers[0]);
    k.composer = fold((words.empty() ? std::string() : words.back()) + " " + s.composers[0]);
  }
  return k;
}

std::strong_ordering compare_keys(const SortKeys& a, const SortKeys& b, SortDirection direction,
                                  LibrarySortField field) {
  auto primary = std::strong_ordering::equal;
  bool directed = true;
  switch (field) {
    case LibrarySortField::Title: primary = natural_cmp_folded(a.title, b.title); break;
    case LibrarySortField::DateAdded: primary = a.score->date_added <=> b.score->date_added; break;
    case LibrarySortField::LastOpened: primary = a.score->last_opened <=> b.score->last_opened; break;
    case LibrarySortField::Rating: primary = a.score->rating <=> b.score->rating; break;
    case LibrarySortField::Difficulty: primary = a.score->difficulty <=> b.score->difficulty; break;
    case LibrarySortField::Composer:
      if (a.composer.has_value() != b.composer.has_value()) {
        primary = a.composer ? std::strong_ordering::less : std::strong_ordering::greater;
        directed = false;  // scores without a composer come last in both directions
      } else if (a.composer) {
        primary = natural_cmp_folded(*a.composer, *b.composer);
      }
      break;
  }
  // Comparing 0 with the ordering swaps less and greater. Only the primary field is reversed; the
  // tie-breaks below stay ascending in both directions.
  if (directed && direction == SortDirection::Descending) primary = 0 <=> primary;
  if (primary != 0) return primary;
  // Equal primary values fall back to the title and then to the id, so the order does not depend
  // on how the scores were stored as long as ids are unique.
  if (auto t = natural_cmp_folded(a.title, b.title); t != 0) return t;
  return a.score->id <=> b.score->id;
}

}  // namespace

std::strong_ordering natural_cmp(std::string_view a, std::string_view b) {
  return natural_cmp_folded(fold(a), fold(b));
}

// The phrase must be folded by the caller; only a and b are folded here. For "son", "Sonata" comes
// before "Aria", and texts on the same side of the test keep their natural order. An empty phrase
// is a prefix of everything and leaves natural order alone.
std::strong_ordering prefix_first(std::string_view a, std::string_view b, std::string_view phrase) {
  bool pa = starts_with(fold(a), phrase), pb = starts_with(fold(b), phrase);
  if (pa != pb) return pa ? std::strong_ordering::less : std::strong_ordering::greater;
  return natural_cmp(a, b);
}

// Takes the first pair of neighbouring terms that reads as a key out of the text: "sonata d minor"
// gives the key "D minor" and the single term "sonata". Later pairs stay ordinary terms, and a
// single word such as "dm" is not taken as a key.
SearchTerms search_terms(std::string_view text) {
  SearchTerms out;
  out.terms = terms_of(text);
  static constexpr std::string_view kModes[] = {"maj", "min", "dur", "moll", "major", "minor"};
  // Written as k + 1 < size because size - 1 would wrap round for an empty list.
  for (size_t k = 0; k + 1 < out.terms.size(); ++k) {
    const std::string& first = out.terms[k];
    const std::string& second = out.terms[k + 1];
    if (first.empty() || first.size() > 2 || first[0] < 'a' || first[0] > 'g') continue;
    if (std::find(std::begin(kModes), std::end(kModes), second) == std::end(kModes)) continue;
    std::string phrase = first;
    for (char& c : phrase)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Upper-casing by Unicode rules matters only for ASCII here: the term is at most two bytes
    // and starts with a letter a to g, so a second byte is ASCII too.
    auto key = canonical_key(phrase + " " + second);
    if (!key) continue;
    out.key = key;
    // Both words must go, or the text search would also demand them literally and drop scores that
    // carry the key only as their signature.
    out.terms.erase(out.terms.begin() + std::ptrdiff_t(k), out.terms.begin() + std::ptrdiff_t(k + 2));
    return out;
  }
  return out;
}

// Brings English and German spellings to one form, "<tonic><accidental> major" or "minor": "E flat
// major", "Es-Dur" and "Eb" all give "Eb major". Text that does not read as a key gives nothing.
// The parser works from left to right through tonic, accidental and mode, removing from r what it
// has recognised.
std::optional<std::string> canonical_key(std::string_view text_in) {
  std::string t(base::trim_unicode_space(text_in));
  // The Unicode flat and sharp signs become "b" and "#" first, so the accidental tests below need
  // only the ASCII forms.
  for (std::string_view from : {std::string_view("\xE2\x99\xAD"), std::string_view("\xE2\x99\xAF")}) {
    std::string to = from == "\xE2\x99\xAD" ? "b" : "#";
    for (size_t at; (at = t.find(from)) != std::string::npos;) t.replace(at, from.size(), to);
  }
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  // The tonic is kept as written, because its case decides the mode when none is given; only the
  // rest is lower-cased.
  char32_t first = next_char(t, i);
  char32_t tonic = (first >= U'a' && first <= U'z') ? first - U'a' + U'A' : first;
  if (tonic < U'A' || tonic > U'G') return std::nullopt;
  std::string rest = lower(std::string_view(t).substr(i));
  std::string_view r = rest;
  auto skip_dash_space = [&] {
    while (!r.empty() && (r.front() == '-' || r.front() == ' ')) r.remove_prefix(1);
  };
  skip_dash_space();
  std::string accidental;
  // The order matters little between the words, but the bare "s" is accepted only after A and E,
  // for "As" and "Es"; "Des" has already matched "es".
  if (starts_with(r, "flat"))
    accidental = "b", r.remove_prefix(4);
  else if (starts_with(r, "sharp"))
    accidental = "#", r.remove_prefix(5);
  else if (starts_with(r, "is"))
    accidental = "#", r.remove_prefix(2);
  else if (starts_with(r, "es"))
    accidental = "b", r.remove_prefix(2);
  else if (starts_with(r, "s") && (tonic == U'A' || tonic == U'E'))
    accidental = "b", r.remove_prefix(1);
  else if (starts_with(r, "#"))
    accidental = "#", r.remove_prefix(1);
  else if (starts_with(r, "b"))
    accidental = "b", r.remove_prefix(1);
  skip_dash_space();
  r = base::trim_unicode_space(r);
  bool minor;
  if (r.empty()) {
    // A tonic without a mode follows the convention of case: "fis" is F# minor, "Fis" is F# major.
    minor = first >= U'a' && first <= U'z';
  } else {
    // The one-character test reads the mode as written, before lower-casing.
    size_t count = 0;
    for (size_t k = 0; k < r.size();) next_char(r, k), ++count;
    if (count == 1) {
      // Find the same character in the original text: it is the last non-space one there.
      std::string_view orig = base::trim_unicode_space(t);
      // r is lower-cased and can no longer tell "DM" from "Dm", so the letter is read from the
      // original text. Any other single character is rejected.
      char m = orig.back();
      if (m == 'M')
        minor = false;
      else if (m == 'm')
        minor = true;
      else
        return std::nullopt;
    } else if (count == 2) {
      return std::nullopt;
    } else if (starts_with(r, "min") || starts_with(r, "moll")) {
      minor = true;
    } else if (starts_with(r, "maj") || starts_with(r, "dur")) {
      minor = false;
    } else {
      return std::nullopt;
    }
  }
  std::string out;
  base::append_utf8(out, tonic);
  return out + accidental + (minor ? " minor" : " major");
}

std::string haystack(const ScoreRecord& s) {
  // Each field folded straight into the one buffer: folding never joins two fields, so this is
  // the fold of the joined text.
  std::string out;
  // Only a starting size; the buffer grows if the other fields need more.
  out.reserve(s.title.size() + s.notes.size() + 64);
  auto add = [&](std::string_view part) {
    fold_into(out, part);
    out.append(kSeparator);
  };
  add(s.title);
  add(s.notes);
  for (const auto& c : s.composers) add(c);
  for (const auto& a : s.arrangers) add(a);
  for (const auto& g : s.genres) add(g);
  // Hashes are dropped from tags as terms_of drops them from terms, so "#duet" and "duet" find
  // each other either way.
  for (const auto& t : s.tags) add(strip_hashes(t));
  if (s.key_signature) add(*s.key_signature);
  fold_into(out, last_component_text(s.file_path));
  return out;
}

// Empty, root and dot components are skipped, so "/a/./b/" and "a/b" give the same segments. A
// ".." is dropped, not resolved: "a/../b" gives a and b.
std::vector<std::string> path_segments(std::string_view path) {
  std::vector<std::string> out;
  for (const auto& part : std::filesystem::path(path)) {
    std::string p = part.string();
    if (p.empty() || p == "/" || p == "." || p == "..") continue;
    out.push_back(base::utf8_lossy(p));
  }
  return out;
}

std::vector<std::string> split_virtual(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The loop runs one step past the last byte so that the final piece is also stored. " Jazz
  // //Trios" gives "Jazz" and "Trios".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/') {
      std::string_view piece = base::trim_unicode_space(text.substr(start, i - start));
      if (!piece.empty()) out.emplace_back(piece);
      start = i + 1;
    }
  }
  return out;
}

// Each filter field that is set must hold; unset ones are passed over. The folder test has two
// forms: with a root_id it compares the score's path relative to that root, otherwise folder_path
// is a virtual folder.
bool LibraryQueryEngine::matches(const ScoreRecord& s, const LibraryFilter& f, const std::vector<std::string>& terms,
                                 const std::optional<std::string>& key) {
  if (!in_library(s, f.library_id)) return false;
  std::optional<std::vector<std::string>> scope, mine;
  if (f.root_id) {
    if (s.root_id != f.root_id || !s.relative_path) return false;
    // No folder path means the root itself: the empty scope admits the whole root with subfolders,
    // and only files lying directly in it without them.
    scope = path_segments(f.folder_path.value_or(""));
    mine = path_segments(std::filesystem::path(*s.relative_path).parent_path().string());
  } else if (f.folder_path) {
    if (!s.virtual_folder_path) return false;
    std::string joined;
    // The stored folder is rebuilt from its trimmed pieces, so spaces around the slashes do not
    // affect the match.
    for (const auto& seg : split_virtual(*s.virtual_folder_path)) joined += (joined.empty() ? "" : "/") + seg;
    mine = path_segments(joined);
    scope = path_segments(*f.folder_path);
  }
  if (scope) {
    if (f.include_subfolders) {
      // Whole segments are compared, so "Bach" contains "Bach/Suites" but not "Bachiana". The size
      // test must come first, since std::equal reads as many segments from mine as scope has.
      if (scope->size() > mine->size() || !std::equal(scope->begin(), scope->end(), mine->begin())) return false;
    } else if (*scope != *mine) {
      return false;
    }
  }
  auto any_same = [](const std::vector<std::string>& values, std::string_view want) {
    return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return same(v, want); });
  };
  if (f.composer && !any_same(s.composers, *f.composer)) return false;
  if (f.genre && !any_same(s.genres, *f.genre)) return false;
  if (f.tag) {
    std::string_view want = strip_hashes(*f.tag);
    if (!std::any_of(s.tags.begin(), s.tags.end(), [&](const std::string& t) { return same(strip_hashes(t), want); }))
      return false;
  }
  if (f.min_rating && s.rating < *f.min_rating) return false;
  if (f.difficulty && s.difficulty != *f.difficulty) return false;
  if (key && !key_is(s.key_signature, *key)) return false;
  // The haystack is built last and only when there are terms, because folding every field of a
  // record is the costliest test.
  if (!terms.empty() && !contains_all(haystack(s), terms)) return false;
  return true;
}

std::vector<const ScoreRecord*> LibraryQueryEngine::query(const std::vector<ScoreRecord>& scores,
                                                          const LibraryFilter& filter, const LibrarySort& sort) {
  SearchTerms st = search_terms(filter.search_text);
  // A filter key that cannot be read leaves key empty, and matches then applies no key test.
  std::optional<std::string> key = filter.key ? canonical_key(*filter.key) : std::nullopt;
  std::vector<SortKeys> passed;
  for (const auto& s : scores) {
    if (!matches(s, filter, st.terms, key)) continue;
    // A key typed in the search text is a condition of its own; if the filter names one too, the
    // signature must equal both.
    if (st.key && !key_is(s.key_signature, *st.key)) continue;
    // Composer names are folded only for the composer sort, the one case in which compare_keys
    // reads them.
    passed.push_back(keys_of(s, sort.field == LibrarySortField::Composer));
  }
  std::stable_sort(passed.begin(), passed.end(), [&](const SortKeys& a, const SortKeys& b) {
    return compare_keys(a, b, sort.direction, sort.field) < 0;
  });
  std::vector<const ScoreRecord*> out;
  out.reserve(passed.size());
  for (const auto& k : passed) out.push_back(k.score);
  return out;
}

}  // namespace shared::library
