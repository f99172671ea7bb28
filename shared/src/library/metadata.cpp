/*
 * Guesses a score's title, composers, key, genres and tags from its path, its PDF information and
 * its first page's text. Each source yields a MetadataCandidate, and `sniff_score_from` merges
 * them: the path gives the base, the PDF header overrides or extends it, the first page is asked
 * only while the result is still uncertain, and the catalogue of works and composers completes it.
 * `confidence` steers these steps, so a source that raises it also decides whether the page text
 * is fetched. `apply_candidate` then copies the outcome into a stored record.
 */
#include "shared/src/library/metadata.hpp"
#include "base/src/ascii.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/library/catalogue.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/query.hpp"
#include "shared/src/library/text_clean.hpp"

namespace shared::library {

namespace {

// Folder names match in any letter case, but the spelling written here is the one stored as the
// genre.
constexpr std::array<std::string_view, 18> kGenreFolders = {
    "Renaissance", "Baroque", "Classical", "Romantic",   "Impressionist", "Modern", "Contemporary", "Flamenco", "Jazz",
    "Tango",       "Folk",    "Ragtime",   "Bossa Nova", "Blues",         "Pop",    "Rock",         "Sacred",   "Film"};
// Kept in lower case because they are searched for inside the lower-cased author text; an entry
// with a capital would not match.
constexpr std::array<std::string_view, 9> kToolWords = {"sibelius",  "finale", "musescore", "dorico",       "lilypond",
                                                        "microsoft", "adobe",  "scanner",   "administrator"};
// Tried once each in this order, so more than one can go: "Suite.pdf.docx" loses ".docx" and then
// ".pdf".
constexpr std::array<std::string_view, 8> kTitleSuffixes = {".docx", ".doc",  ".mus", ".sib",
                                                            ".mscz", ".musx", ".pdf", ".dorico"};

using base::ascii_lower;

std::string_view as_text(std::span<const uint8_t> b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

bool is_pdf_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_ascii_alnum(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::vector<std::string> split_spaces(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  // Invalid bytes are replaced first, because the loop below trusts each lead byte for the length
  // of its character and would otherwise step into the middle of one.
  std::string valid = base::utf8_lossy(s);
  size_t i = 0;
  while (i < valid.size()) {
    size_t start = i;
    uint8_t c = uint8_t(valid[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string_view ch = std::string_view(valid).substr(start, len);
    i += len;
    if (base::trim_unicode_space(ch).empty()) {
      // The clear puts the moved-from string back into a known empty state; a run of spaces finds
      // `cur` empty and adds no empty word.
      if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
    } else {
      cur.append(ch);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Expects words parted by single spaces with none at the end, as a trailing space would give an
// empty word. "johann sebastian bach" gives "bach".
std::string last_word(std::string_view normalised) {
  size_t sp = normalised.rfind(' ');
  return std::string(sp == std::string_view::npos ? normalised : normalised.substr(sp + 1));
}

}  // namespace

// Returns the canonical key with the byte range it occupies, end exclusive, so a caller can cut it
// out. The range takes in a leading "in": "Prelude in E minor" gives 8 and 18, leaving "Prelude ".
// A match that `canonical_key` does not accept counts as no key.
std::optional<std::tuple<std::string, size_t, size_t>> find_key(std::string_view text) {
  static const RE2 pattern(
      "(?i)(?:\\bin\\s+)?\\b([A-G](?:b|#|\xE2\x99\xAD|\xE2\x99\xAF|-flat|-sharp|\\s+flat|\\s+sharp)?)[\\s-]*"
      "(major|minor|maj|min|dur|moll)\\b");
  re2::StringPiece input(text.data(), text.size());
  re2::StringPiece whole, tonic, mode;
  if (!RE2::PartialMatch(input, "(" + pattern.pattern() + ")", &whole, &tonic, &mode)) return std::nullopt;
  auto key = canonical_key(
      fmt::format("{} {}", std::string_view(tonic.data(), tonic.size()), std::string_view(mode.data(), mode.size())));
  if (!key) return std::nullopt;
  // `whole` points into the caller's text, not a copy, which is what makes this subtraction a
  // valid byte offset.
  size_t start = size_t(whole.data() - text.data());
  return std::make_tuple(*key, start, start + whole.size());
}

// Decides which side of a " - " in a file name is a person. One to five words are allowed, without
// digits or a key, and none may start in lower case.
bool looks_like_name(std::string_view text) {
  std::string_view t = base::trim_unicode_space(text);
  auto words = split_spaces(t);
  if (words.empty() || words.size() > 5) return false;
  if (std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (find_key(t)) return false;
  // Asked before the capitals are tested, so a known composer whose name has a lower-case word is
  // still accepted.
  if (find_composer(t)) return true;
  for (const auto& w : words)
    if (is_lowercase(code_points(w).front())) return false;
  return true;
}

// Splits at "&", ";" and "/", then at the word "and". A comma is no separator, so "Bach, J. S."
// stays one person.
std::vector<std::string> split_people(std::string_view text) {
  std::vector<std::string> out;
  std::string valid(text);
  std::vector<std::string> pieces;
  std::string cur;
  for (char c : valid) {
    if (c == '&' || c == ';' || c == '/') {
      pieces.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  pieces.push_back(std::move(cur));
  for (const auto& piece : pieces) {
    size_t start = 0;
    for (;;) {
      // The spaces on both sides are part of the separator, so "Anderson" is left whole; the step
      // of 5 below is its length.
      size_t at = piece.find(" and ", start);
      std::string_view part =
          std::string_view(piece).substr(start, at == std::string::npos ? std::string::npos : at - start);
      std::string_view trimmed = base::trim_unicode_space(part);
      if (!trimmed.empty()) out.emplace_back(trimmed);
      if (at == std::string::npos) break;
      start = at + 5;
    }
  }
  return out;
}

// Entries already in the target keep their place and spelling; a source entry differing only in
// ASCII letter case is treated as present.
void merge(std::vector<std::string>& target, const std::vector<std::string>& source) {
  for (const auto& s : source)
    if (std::none_of(target.begin(), target.end(),
                     [&](const std::string& t) { return base::equal_ignoring_ascii_case(t, s); }))
      target.push_back(s);
}

// Turns the bytes of a PDF string into UTF-8. A byte order mark decides first, then validity as
// UTF-8, and what is left is read as one character per byte.
std::string decode_text(std::span<const uint8_t> b) {
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    std::string out;
    // Works on whole big-endian pairs, so an odd last byte is ignored.
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      char32_t u = (char32_t(b[i]) << 8) | b[i + 1];
      if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
        char32_t lo = (char32_t(b[i + 2]) << 8) | b[i + 3];
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // D834 DD1E becomes 0x10000 + (0x34 << 10) + 0x11E = U+1D11E. The extra step of 2 skips
          // the low half, which the loop would otherwise report as a lone surrogate.
          base::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          i += 2;
          continue;
        }
      }
      // A surrogate without its partner has no UTF-8 form and becomes the replacement character.
      base::append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
  }
  if (b.size() > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return base::utf8_lossy(b.subspan(3));
  if (base::utf8_valid(b)) return std::string(as_text(b));
  std::string out;
  // Each byte is taken as the code point of the same number, as in Latin-1: 0xE9 gives U+00E9. No
  // input fails here.
  for (uint8_t c : b) base::append_utf8(out, c);
  return out;
}

// Searches the raw bytes without knowing the PDF's structure, for use when it does not parse. The
// first occurrence of the key followed by a literal or hexadecimal string is decoded; other
// occurrences are passed over.
std::optional<std::string> pdf_info_string(std::span<const uint8_t> bytes, std::string_view key) {
  std::string_view text = as_text(bytes);
  size_t from = 0;
  for (;;) {
    size_t at = text.find(key, from);
    if (at == std::string_view::npos) return std::nullopt;
    size_t i = at + key.size();
    // Moved on before any test, so that every `continue` below resumes after this occurrence and
    // the search ends.
    from = i;
    // A longer name that merely begins with the key is not the key: "/Title" must not match
    // "/Titles".
    if (i < text.size() && is_ascii_alnum(uint8_t(text[i]))) continue;
    while (i < text.size() && is_pdf_space(uint8_t(text[i]))) ++i;
    if (i >= text.size()) continue;
    if (text[i] == '(') {
      std::vector<uint8_t> out;
      // Counts unescaped parentheses, which may nest in a literal: "(Suite (1720))" gives "Suite
      // (1720)", and only a closing one at depth 0 ends the string.
      int depth = 0;
      ++i;
      while (i < text.size()) {
        uint8_t c = uint8_t(text[i]);
        if (c == '\\' && i + 1 < text.size()) {
          uint8_t n = uint8_t(text[i + 1]);
          i += 2;
          switch (n) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            // A backslash before a line end continues the string on the next line and adds no
            // character.
            case '\n': break;
            case '\r': break;
            default:
              if (n >= '0' && n <= '7') {
                unsigned v = n - '0';
                // An octal escape has one to three digits, the first already read: \101 gives 64 +
                // 0 + 1 = 65, the letter A. Values above 255 keep their low eight bits.
                for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k, ++i)
                  v = v * 8 + unsigned(text[i] - '0');
                out.push_back(uint8_t(v & 0xFF));
              } else {
                // Escaped parentheses and backslashes land here and stand for themselves, without
                // touching `depth`.
                out.push_back(n);
              }
          }
          continue;
        }
        if (c == '\\') {  // a backslash at the very end
          ++i;
          continue;
        }
        if (c == '(') ++depth;
        if (c == ')') {
          if (depth == 0) break;
          --depth;
        }
        out.push_back(c);
        ++i;
      }
      return decode_text(out);
    }
    // A doubled "<" opens a dictionary, not a hexadecimal string, so the search goes on to the
    // next occurrence of the key.
    if (text[i] == '<' && !(i + 1 < text.size() && text[i + 1] == '<')) {
      size_t end = text.find('>', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      std::vector<uint8_t> out;
      // Holds the high digit until its partner arrives, or -1; characters that are not hexadecimal
      // digits are skipped between them.
      int pending = -1;
      for (size_t k = i + 1; k < end; ++k) {
        char c = text[k];
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0) continue;
        if (pending < 0)
          pending = v;
        else
          out.push_back(uint8_t(pending * 16 + v)), pending = -1;
      }
      // An odd last digit is completed with 0, as PDF requires: "<414>" gives the bytes 0x41 and
      // 0x40.
      if (pending >= 0) out.push_back(uint8_t(pending * 16));
      return decode_text(out);
    }
  }
}

// Takes the first list item of the named element, so of several languages or creators only the
// first is returned. An absent item or invalid UTF-8 gives nothing.
std::optional<std::string> xmp_value(std::span<const uint8_t> bytes, std::string_view name) {
  std::string_view text = as_text(bytes);
  size_t open = text.find(fmt::format("<{}", name));
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = text.find(fmt::format("</{}>", name), open);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = text.substr(open, close - open);
  if (!base::utf8_valid(inside)) return std::nullopt;
  size_t li = inside.find("<rdf:li");
  if (li == std::string_view::npos) return std::nullopt;
  size_t gt = inside.find('>', li);
  size_t end = inside.find("</rdf:li>", li);
  // An end tag before the ">" would make the length below wrap around, so it is refused here.
  if (gt == std::string_view::npos || end == std::string_view::npos || end < gt) return std::nullopt;
  std::string_view raw = inside.substr(gt + 1, end - gt - 1);
  std::string out;
  // One pass over the raw text, and decoded characters are not looked at again: "&amp;lt;" gives
  // "&lt;", not "<". Other entities, numeric ones included, stay as written.
  for (size_t i = 0; i < raw.size();) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool replaced = false;
    if (raw[i] == '&')
      for (auto [entity, ch] : kEntities)
        if (raw.substr(i, entity.size()) == entity) {
          out.push_back(ch);
          i += entity.size();
          replaced = true;
          break;
        }
    if (!replaced) out.push_back(raw[i++]);
  }
  return out;
}

// Counts page objects visible in the raw bytes; those packed inside compressed object streams do
// not show up in this count.
uint64_t count_pages(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6) return 0;
  std::string_view t = as_text(bytes);
  uint64_t pages = 0;
  // The library's search finds each "/Type" (by its first byte, a word at a time), not a
  // comparison at every byte.
  for (size_t i = t.find("/Type"); i != std::string_view::npos && i + 5 < t.size(); i = t.find("/Type", i)) {
    size_t j = i + 5;
    while (j < t.size() && is_pdf_space(uint8_t(t[j]))) ++j;
    // The character after the name separates a page from a node of the page tree: "/Type /Page"
    // and "/Type/Page" count, "/Type /Pages" does not.
    if (t.compare(j, 5, "/Page") == 0 && (j + 5 >= t.size() || !is_ascii_alnum(uint8_t(t[j + 5])))) ++pages;
    // Resumes at the value, not after it, and is at least five bytes further on, so the loop ends.
    i = j;
  }
  return pages;
}

// Splits the file name into person and work, takes key and catalogue reference out of the work's
// text, then lets the folders add tags, genres and, failing a name so far, a composer.
MetadataCandidate sniff_filename_and_path(std::string_view path_text) {
  MetadataCandidate c;
  std::string stem = sanitized_stem(path_text);
  c.title = stem;
  std::string work = stem;
  // Only the first " - " splits, and the left side is asked first: when both sides look like
  // names, the left one becomes the composer.
  if (size_t dash = stem.find(" - "); dash != std::string::npos) {
    std::string before = stem.substr(0, dash), after = stem.substr(dash + 3);
    if (looks_like_name(before)) {
      c.composers = split_people(before);
      work = std::string(base::trim_unicode_space(after));
    } else if (looks_like_name(after)) {
      c.composers = split_people(after);
      work = std::string(base::trim_unicode_space(before));
    }
  }
  if (auto k = find_key(work)) {
    c.key_signature = std::get<0>(*k);
    // Only the key is cut from the title text; a catalogue reference found next is noted but stays
    // in it.
    work = work.substr(0, std::get<1>(*k)) + work.substr(std::get<2>(*k));
  }
  if (auto refs = extract_catalog_refs(work); !refs.empty()) c.catalog_ref = refs.front();
  std::string tidied = tidy(work);
  // A name that consisted of nothing but a key would leave an empty title, so the whole stem
  // returns.
  c.title = tidied.empty() ? stem : tidied;
  std::filesystem::path p(path_text);
  // An absolute path gives no folder hints, since its folders may lie outside the library and say
  // nothing about the music.
  if (p.is_relative()) {
    std::vector<std::string> parts;
    for (const auto& part : p) {
      std::string s = part.string();
      if (s.empty() || s == "." || s == "..") continue;
      parts.push_back(base::utf8_lossy(s));
    }
    // The last part is the file's own name, which must not become a tag.
    if (!parts.empty()) parts.pop_back();
    for (const auto& folder : parts) {
      std::string sl = slug(folder);
      if (!sl.empty() && std::find(c.tags.begin(), c.tags.end(), sl) == c.tags.end()) c.tags.push_back(sl);
      std::string_view trimmed = base::trim_unicode_space(folder);
      for (auto genre : kGenreFolders)
        if (base::equal_ignoring_ascii_case(trimmed, genre)) {
          c.genres.emplace_back(genre);
          break;
        }
      // The outermost folder naming a composer wins, and only when the file name gave none.
      if (c.composers.empty())
        if (const auto* row = composer_named(folder)) c.composers.emplace_back(row->name);
    }
  }
  // Genres and tags found in folders do not raise the confidence by themselves, so the first page
  // may still be asked.
  if (!c.composers.empty() || c.key_signature || c.catalog_ref) c.confidence = MetadataConfidence::Inferred;
  return c;
}

namespace {

// The entries of a document `open` parses into `q`.
template <class Open>
std::optional<PdfDocumentInfo> document_info(Open&& open) {
  PdfDocumentInfo out;
  // qpdf reports damage by throwing. Any failure discards the entries gathered so far as well, so
  // a caller sees a complete reading or none.
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    open(q);
    QPDFObjectHandle info = q.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
      auto text = [&](const char* key) -> std::optional<std::string> {
        QPDFObjectHandle v = info.getKey(key);
        // An entry of another type is treated as absent.
        if (!v.isString()) return std::nullopt;
        return v.getUTF8Value();
      };
      out.title = text("/Title");
      out.author = text("/Author");
      out.subject = text("/Subject");
      out.keywords = text("/Keywords");
    }
    QPDFObjectHandle root = q.getRoot();
    QPDFObjectHandle metadata = root.getKey("/Metadata");
    if (metadata.isStream()) {
      // The XMP packet is read only up to a bound: a packet larger than any a score carries is
      // not metadata worth holding.
      constexpr std::size_t kMostXmp = 4u << 20;
      QPDFObjectHandle length = metadata.getDict().getKey("/Length");
      // The declared length is tested before anything is decoded, but it measures the stored form;
      // a compressed packet can grow, so the decoded size is tested again. A length that is not an
      // integer leaves the decision to the second test.
      if (!length.isInteger() || length.getIntValue() <= std::int64_t(kMostXmp)) {
        const auto data = metadata.getStreamData(qpdf_dl_generalized);
        if (data->getSize() <= kMostXmp) {
          const std::span<const uint8_t> xmp(data->getBuffer(), data->getSize());
          out.xmp_title = xmp_value(xmp, "dc:title");
          out.xmp_creator = xmp_value(xmp, "dc:creator");
        }
      }
    }
    // The root of the page tree carries the total for the whole document; a negative or
    // non-integer count leaves `pages` at its initial value.
    QPDFObjectHandle count = root.getKey("/Pages").getKey("/Count");
    if (count.isInteger() && count.getIntValue() >= 0) out.pages = static_cast<uint64_t>(count.getIntValue());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<PdfDocumentInfo> pdf_document_info(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  return document_info([&](QPDF& q) {
    // qpdf reads from the caller's buffer without copying it. The QPDF object ends inside
    // `document_info`, so the span need not outlive this call.
    q.processMemoryFile("score.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size(), "");
  });
}

std::optional<PdfDocumentInfo> pdf_document_info_of_file(const std::string& path) {
  return document_info([&](QPDF& q) { q.processFile(path.c_str(), ""); });
}

std::optional<MetadataCandidate> sniff_pdf_header(std::span<const uint8_t> bytes) {
  // The document information and XMP as the PDF's own objects give them (the latest revision's);
  // bytes that do not parse as a PDF are searched for the entries instead.
  std::optional<PdfDocumentInfo> info = pdf_document_info(bytes);
  // The raw search runs only when parsing failed as a whole; a PDF that parses but has no title is
  // not searched.
  if (!info) {
    info.emplace();
    info->title = pdf_info_string(bytes, "/Title");
    info->author = pdf_info_string(bytes, "/Author");
    info->subject = pdf_info_string(bytes, "/Subject");
    info->keywords = pdf_info_string(bytes, "/Keywords");
    info->xmp_title = xmp_value(bytes, "dc:title");
    info->xmp_creator = xmp_value(bytes, "dc:creator");
  }
  return sniff_document_info(*info);
}

std::optional<MetadataCandidate> sniff_document_info(const PdfDocumentInfo& info) {
  std::optional<std::string> title_text = info.title;
  // XMP stands in only for an absent entry; a title that is present but blank or a placeholder is
  // not replaced by it.
  if (!title_text) title_text = info.xmp_title;
  std::optional<std::string> title;
  if (title_text) {
    std::string t(base::trim_unicode_space(*title_text));
    // 17 is the length of the prefix just tested.
    if (t.starts_with("Microsoft Word - ")) t = t.substr(17);
    for (auto suffix : kTitleSuffixes)
      if (t.size() >= suffix.size() &&
          base::equal_ignoring_ascii_case(std::string_view(t).substr(t.size() - suffix.size()), suffix))
        t.resize(t.size() - suffix.size());
    std::string low = lower(t);
    // "untitled" and "untitled 3" are refused, while "score" is refused only as the entire title,
    // so "Score for two" passes.
    bool placeholder = low == "untitled" || low.starts_with("untitled ") || low == "score";
    if (!placeholder) {
      std::string tidied = tidy(t);
      if (!tidied.empty()) title = tidied;
    }
  }
  std::optional<std::string> author = info.author;
  if (!author) author = info.xmp_creator;
  bool author_counts = false;
  if (author) {
    std::string_view a = base::trim_unicode_space(*author);
    std::string low = lower(a);
    // One such word anywhere in the author text rejects all of it, because the field then names a
    // program or an account rather than a person.
    author_counts = !a.empty() && std::none_of(kToolWords.begin(), kToolWords.end(),
                                               [&](std::string_view w) { return low.find(w) != std::string::npos; });
  }
  // Returning nothing matters here: a candidate, even an empty one, would make `sniff_score_from`
  // set the confidence to High and skip the first page.
  if (!title && !author_counts) return std::nullopt;
  MetadataCandidate c;
  c.title = title.value_or("");
  if (author_counts) c.composers = split_people(*author);
  if (const auto& subject = info.subject) {
    std::string_view s = base::trim_unicode_space(*subject);
    // The limit is 40 bytes, not characters; a longer subject is taken for a description, not a
    // genre.
    if (!s.empty() && s.size() <= 40) c.genres.emplace_back(s);
  }
  if (const auto& keywords = info.keywords) {
    std::string piece;
    auto flush = [&] {
      std::string sl = slug(piece);
      if (!sl.empty() && std::find(c.tags.begin(), c.tags.end(), sl) == c.tags.end()) c.tags.push_back(sl);
      piece.clear();
    };
    for (char ch : *keywords) {
      if (ch == ';' || ch == ',')
        flush();
      else
        piece.push_back(ch);
    }
    // The last keyword has no separator after it and would be lost without this call; empty pieces
    // and repeated slugs are dropped inside `flush`.
    flush();
  }
  if (auto k = find_key(c.title)) c.key_signature = std::get<0>(*k);
  if (auto refs = extract_catalog_refs(c.title); !refs.empty()) c.catalog_ref = refs.front();
  c.confidence = MetadataConfidence::High;
  return c;
}

// Reads the first eight lines that hold text: the first to name a known composer gives the
// composer, the first without one gives the title.
std::optional<MetadataCandidate> sniff_first_page(std::string_view page_text) {
  std::vector<std::string> kept;
  size_t start = 0;
  while (start <= page_text.size() && kept.size() < 8) {
    size_t nl = page_text.find_first_of("\r\n", start);
    std::string_view line = page_text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // The copy is made in the same statement because the trimmed view points into a temporary that
    // dies at its end.
    std::string trimmed(base::trim_unicode_space(base::utf8_lossy(line)));
    size_t letters = 0;
    for (char32_t c : code_points(trimmed))
      if ((c < 0x80 && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) || is_alphabetic(c)) ++letters;
    // Three letters are the least, which drops page numbers, bar numbers and the empty line
    // between a carriage return and its line feed.
    if (letters > 2) kept.push_back(trimmed);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  std::optional<std::string> composer;
  for (const auto& line : kept)
    if (const auto* row = find_composer(line)) {
      composer = std::string(row->name);
      break;
    }
  std::optional<std::string> title;
  for (const auto& line : kept)
    if (line.size() <= 80 && !find_composer(line)) {
      title = tidy(line);
      break;
    }
  // A composer alone is not returned; without a title the page counts as having told nothing.
  if (!title) return std::nullopt;
  MetadataCandidate c;
  c.title = *title;
  if (composer) c.composers.push_back(*composer);
  return c;
}

MetadataCandidate sniff_score(std::string_view path_text, std::optional<std::span<const uint8_t>> bytes,
                              const FirstPageText& first_page) {
  std::function<std::optional<std::string>()> page_text;
  // Wrapped rather than called, so the page text is produced only if the other sources leave the
  // result uncertain. The references it captures are good for the duration of this call, which is
  // as long as it is used.
  if (bytes && first_page) page_text = [&] { return first_page(*bytes); };
  return sniff_score_from(path_text, bytes ? sniff_pdf_header(*bytes) : std::nullopt, page_text);
}

MetadataCandidate sniff_score_from(std::string_view path_text, std::optional<MetadataCandidate> header,
                                   const std::function<std::optional<std::string>()>& first_page_text) {
  MetadataCandidate c = sniff_filename_and_path(path_text);
  {
    if (auto& h = header) {
      // The header's title, composers and key replace those from the path when present, and genres
      // and tags are added to them. For the catalogue reference the order is reversed: the one in
      // the file name stays.
      if (!h->title.empty()) c.title = h->title;
      if (!h->composers.empty()) c.composers = h->composers;
      merge(c.genres, h->genres);
      merge(c.tags, h->tags);
      if (h->key_signature) c.key_signature = h->key_signature;
      if (!c.catalog_ref) c.catalog_ref = h->catalog_ref;
      c.confidence = MetadataConfidence::High;
    }
  }
  if (c.confidence == MetadataConfidence::Uncertain && first_page_text) {
    if (auto text = first_page_text())
      if (auto f = sniff_first_page(*text)) {
        if (!f->title.empty()) c.title = f->title;
        if (c.composers.empty()) c.composers = f->composers;
        c.confidence = MetadataConfidence::Inferred;
      }
  }
  std::string joined;
  for (const auto& comp : c.composers) joined += (joined.empty() ? "" : " ") + comp;
  std::string query = fmt::format("{} {} {}", joined, c.title, c.catalog_ref.value_or(""));
  bool raised = false;
  if (auto w = match_work(query)) {
    std::string wn = normalize_words(w->composer);
    bool names_same = std::any_of(c.composers.begin(), c.composers.end(), [&](const std::string& comp) {
      std::string cn = normalize_words(comp);
      // Agreement of the last word is enough, so initials and full first names meet. An empty name
      // is excluded, as it would match another empty one.
      return cn == wn || (!cn.empty() && last_word(cn) == last_word(wn));
    });
    // A work found under a different composer does not overwrite the names already known, though
    // its key and era may still fill gaps below.
    if (c.composers.empty() || names_same) {
      c.composers = {w->composer};
      raised = true;
    }
    if (!c.key_signature && w->key) {
      c.key_signature = w->key;
      raised = true;
    }
    if (std::none_of(c.genres.begin(), c.genres.end(),
                     [&](const std::string& g) { return base::equal_ignoring_ascii_case(g, w->era); })) {
      c.genres.push_back(w->era);
      raised = true;
    }
  } else {
    const ComposerEntry* row = nullptr;
    // Without a matching work only the first composer is looked up; the title is searched for a
    // name only when no composer is known.
    if (!c.composers.empty())
      row = composer_named(c.composers.front());
    else
      row = find_composer(c.title);
    if (row) {
      c.composers = {std::string(row->name)};
      if (std::find(c.genres.begin(), c.genres.end(), row->era) == c.genres.end()) c.genres.emplace_back(row->era);
      raised = true;
    }
  }
  // Catalogue knowledge lifts an uncertain result by one step and does not lower one already rated
  // High.
  if (raised && c.confidence == MetadataConfidence::Uncertain) c.confidence = MetadataConfidence::Inferred;
  return c;
}

// Composers, genres, key and confidence are replaced even by empty values, so a new reading clears
// old guesses. An empty title keeps the old one, and tags are only added, so those already on the
// record survive.
void ScoreRecord::apply_candidate(const MetadataCandidate& c) {
  if (!c.title.empty()) title = c.title;
  composers = c.composers;
  genres = c.genres;
  for (const auto& t : c.tags)
    if (std::find(tags.begin(), tags.end(), t) == tags.end()) tags.push_back(t);
  key_signature = c.key_signature;
  confidence = c.confidence;
}

}  // namespace shared::library
