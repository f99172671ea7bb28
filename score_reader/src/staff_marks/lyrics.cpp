/*
 * Finds the sung words under the staves of a page and ties them to notes. page_lyrics works in
 * passes, each relying on the one before: text runs become words sorted by their left edge,
 * repeats are dropped, single characters glued, and the words cut into texts, hyphens, underscores
 * and figures. These are shared out to staves and baselines, and the lines that look like lyrics
 * become verses. Each text then gets its place in the word, its extender and, through note_of, its
 * note. Heights grow down the page; a text size times the aspect is a width.
 */
#include "score_reader/src/staff_marks/lyrics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/staff_marks/tempo.hpp"
#include "score_reader/src/staff_marks/text.hpp"

namespace score_reader::lyrics {

namespace {

using marks_common::total_less;
using notation::Syllabic;

// Entries are lower case and have no final dot, because is_direction brings the text into that
// form before it looks here.
constexpr std::array<std::string_view, 53> kDirections = {
    "rit",         "ritard",     "ritardando", "riten",     "ritenuto",  "rall",        "rallentando", "accel",
    "accelerando", "tempo",      "cresc",      "crescendo", "decresc",   "decrescendo", "dim",         "diminuendo",
    "poco",        "molto",      "più",        "piu",       "meno",      "sempre",      "espress",     "espressivo",
    "legato",      "ped",        "morendo",    "smorz",     "smorzando", "calando",     "string",      "stringendo",
    "sost",        "sostenuto",  "ten",        "tenuto",    "simile",    "sf",          "sfz",         "fz",
    "rfz",         "mf",         "mp",         "pp",        "ppp",       "ff",          "fff",         "cantabile",
    "rubato",      "allargando", "tranquillo", "marcato",   "leggiero"};

// Compared exactly, case included: "f" is a dynamic, while a capital "F" stays a word.
constexpr std::array<std::string_view, 22> kDynamics = {"f",    "p",    "ff",   "pp",   "mf",   "mp",   "sf",  "fp",
                                                        "fz",   "rf",   "fff",  "ppp",  "sff",  "sfz",  "sfp", "rfz",
                                                        "ffff", "pppp", "sffz", "sfpp", "rinf", "sfffz"};

// This is a set of characters, not a grammar: the word "God" passes as well as "Gm7". That is why
// chord_names judges a whole line by its majority.
const std::u32string kChordChars = U"#b\u266f\u266dmMajindusgo\u00b0\u00f8+-()/0123456789ABCDEFG";
const std::u32string kClosing = U",.;:!?\u2026\u2019\u201d\u00bb)'\"";

bool hyphen_char(char32_t c) { return c == '-' || c == U'\u2010' || c == U'\u2013'; }

bool is_direction(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '.') t.pop_back();
  t = marks_text::lower(t);
  return std::find(kDirections.begin(), kDirections.end(), t) != kDirections.end();
}
bool is_dynamic(const std::string& text) {
  return std::find(kDynamics.begin(), kDynamics.end(), text) != kDynamics.end();
}

bool is_tempo_ascii(const std::string& t) {
  if (t.size() != 5) return false;
  std::string l = t;
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l == "tempo";
}

// For these engravers page_lyrics judges a line by the gaps between its words: it drops a line set
// mostly tight, and in a line it keeps even a tight word may have a note.
bool spread_text(notation::SlurEngraver e) {
  return e == notation::SlurEngraver::MuseScore || e == notation::SlurEngraver::Finale ||
         e == notation::SlurEngraver::Capella;
}

// The baseline is that of the first token and is not moved by later ones, so a line cannot drift
// down the page as tokens join it.
struct Line {
  float baseline = 0;
  std::vector<Item> tokens;
};

// A sorting key: keys compare as total_less compares their floats.
uint32_t float_key(float f) {
  int32_t i;
  static_assert(sizeof i == sizeof f);
  __builtin_memcpy(&i, &f, sizeof i);
  // For a negative float the lower 31 bits are flipped, so that a larger magnitude sorts lower;
  // flipping the sign bit below then puts negatives under positives. 1.0 (0x3F800000) becomes
  // 0xBF800000 and -1.0 becomes 0x407FFFFF.
  i ^= static_cast<int32_t>(static_cast<uint32_t>(i >> 31) >> 1);
  return static_cast<uint32_t>(i) ^ 0x80000000u;
}

using SortKey = std::pair<uint64_t, uint64_t>;

// The indexes of the keys in the order a stable sort of them puts them.
std::vector<std::size_t> stable_order(const std::vector<SortKey>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

// Sorts v stably by the keys of its elements, as std::stable_sort with a comparator of the keys
// would. Every list of this file is sorted through the one sort of indexes above.
template <class T, class KeyOf>
void stable_sort_by(std::vector<T>& v, KeyOf key_of) {
  if (v.size() < 2) return;
  std::vector<SortKey> keys;
  keys.reserve(v.size());
  for (const T& x : v) keys.push_back(key_of(x));
  const std::vector<std::size_t> order = stable_order(keys);
  std::vector<T> sorted;
  sorted.reserve(v.size());
  // The order holds each index once, so no element is moved from twice.
  for (std::size_t i : order) sorted.push_back(std::move(v[i]));
  v = std::move(sorted);
}

constexpr auto item_left = [](const Item& x) { return SortKey{0, float_key(x.left)}; };

}  // namespace

// Tells numbers from words. A leading verse number with an optional letter and then a dot or
// bracket is passed over: "1.Oh" and "2a)" are no figures, while "12", "1.2" and "4th" are.
bool figure(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  auto has_digit = [](std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (i > 0) {
    std::size_t j = i;
    if (j < text.size() && text[j] >= 'a' && text[j] <= 'z') ++j;
    if (j < text.size() && (text[j] == '.' || text[j] == ')')) return has_digit(text.substr(j + 1));
  }
  return has_digit(text);
}

bool chord_names(const std::vector<Item>& items) {
  std::size_t texts = 0, chords = 0;
  for (const auto& it : items) {
    if (it.kind != ItemKind::Text) continue;
    ++texts;
    if (it.text == "N.C.") {
      ++chords;
      continue;
    }
    auto cs = marks_text::chars(it.text);
    if (cs.empty() || cs.size() > 10 || cs[0] < 'A' || cs[0] > 'G') continue;
    bool ok =
        std::all_of(cs.begin() + 1, cs.end(), [](char32_t c) { return kChordChars.find(c) != std::u32string::npos; });
    if (ok) ++chords;
  }
  // More than half is needed: two chord-like texts of four are not enough, and a line without
  // texts gives false.
  return 2 * chords > texts;
}

// Reduces each onset of the bar to one place, takes the one nearest to x, and accepts it only when
// x is clearly nearer to it than to the next onset on that side.
std::optional<notation::NoteRef> note_of(const std::vector<notation::Measure>& measures, std::size_t staff, float x,
                                         float tolerance) {
  for (std::size_t mi = 0; mi < measures.size(); ++mi) {
    const auto& m = measures[mi];
    // The right edge is excluded, so an x on a shared bar line belongs to the bar that starts
    // there.
    if (m.staff != staff || !(m.x0 <= x && x < m.x1)) continue;
    const auto* music = notation::reading_of(m.music);
    if (!music || music->notes.empty()) return std::nullopt;
    struct Cand {
      float x;
      std::size_t note;
      Frac onset;
      uint8_t midi;
    };
    std::vector<Cand> cands;
    for (std::size_t n = 0; n < music->notes.size(); ++n) {
      if (n >= music->heads.size()) continue;
      const auto& ev = music->notes[n];
      auto same = std::find_if(cands.begin(), cands.end(), [&](const Cand& c) { return c.onset == ev.onset; });
      if (same != cands.end()) {
        // A chord is represented by its highest note. Without this merging the neighbour below
        // could be a note of the same chord, and the allowed distance would shrink to almost
        // nothing.
        if (ev.midi > same->midi) {
          same->x = music->heads[n].first;
          same->note = n;
          same->midi = ev.midi;
        }
        continue;
      }
      cands.push_back({music->heads[n].first, n, ev.onset, ev.midi});
    }
    if (cands.empty()) return std::nullopt;
    stable_sort_by(cands, [](const Cand& c) { return SortKey{0, float_key(c.x)}; });
    std::size_t best = 0;
    for (std::size_t i = 1; i < cands.size(); ++i)
      if (std::fabs(cands[i].x - x) < std::fabs(cands[best].x - x)) best = i;
    std::optional<std::size_t> neighbour;
    if (x >= cands[best].x) {
      if (best + 1 < cands.size()) neighbour = best + 1;
    } else if (best > 0) {
      neighbour = best - 1;
    }
    float d = std::fabs(cands[best].x - x);
    // With onsets at 0.20 and 0.30 an x of 0.23 is accepted (0.03 against 0.04), and 0.25 belongs
    // to neither. Outside the first or last onset there is no neighbour to measure by, and the
    // caller's tolerance holds.
    bool ok = neighbour ? d <= 0.4f * std::fabs(cands[*neighbour].x - cands[best].x) : d < tolerance;
    if (!ok) return std::nullopt;
    return notation::NoteRef{mi, cands[best].note};
  }
  return std::nullopt;
}

std::vector<Syllable> page_lyrics(const primitives::PagePrimitives& prims, const notation::PageNotation& page) {
  const float a = marks_common::aspect(prims);

  // Words of the text runs.
  std::vector<Item> items;
  for (std::size_t r = 0; r < prims.texts.size(); ++r) {
    const auto& run = prims.texts[r];
    // Written as a negation so that a NaN size is refused along with zero; sizes are divided by
    // further down.
    if (marks_text::trim(run.text).empty() || !(run.size > 0)) continue;
    if (r < prims.text_italic.size() && prims.text_italic[r]) continue;
    if (r < prims.text_unmapped.size() && prims.text_unmapped[r]) continue;
    float n = float(std::max<std::size_t>(marks_text::decode(run.text).size(), 1));
    // Without word boxes the characters are taken as equally wide: in "la la" over a width of 0.10
    // the second word starts at character 3 and spans 0.06 to 0.10.
    float w = (run.right - run.left) / n;
    // The baseline is estimated a fifth of the text size above the bottom of the run.
    float base = run.bottom - 0.2f * run.size;
    auto ws = marks_text::words(run.text);
    // Word boxes are used only when there is one for each word; otherwise they would be matched to
    // the wrong words.
    bool boxes = r < prims.word_spans.size() && prims.word_spans[r].size() == ws.size();
    for (std::size_t j = 0; j < ws.size(); ++j) {
      float c = float(ws[j].char_at), m = float(ws[j].chars);
      Item it;
      it.text = ws[j].text;
      it.left = boxes ? prims.word_spans[r][j].first : run.left + w * c;
      it.right = boxes ? prims.word_spans[r][j].second : run.left + w * c + w * m;
      it.base = base;
      it.size = run.size;
      it.single = ws[j].chars == 1;
      items.push_back(std::move(it));
    }
  }
  stable_sort_by(items, item_left);

  // Text printed twice at one place (a simulated bold) is read once.
  std::vector<Item> kept;
  for (auto& it : items) {
    bool dup = false;
    for (std::size_t k = kept.size(); k-- > 0;) {
      // The kept items are in order of their left edges, so once one lies this far back the
      // earlier ones do too.
      if (it.left - kept[k].left >= 0.2f * a * it.size) break;
      if (kept[k].text == it.text && std::fabs(kept[k].base - it.base) < 0.05f * it.size) {
        dup = true;
        break;
      }
    }
    if (!dup) kept.push_back(std::move(it));
  }

  // Text drawn one character at a time is glued back into words.
  std::vector<Item> glued;
  for (auto& it : kept) {
    if (!it.single || glued.empty()) {
      glued.push_back(std::move(it));
      continue;
    }
    auto cs = marks_text::chars(it.text);
    bool closing = !cs.empty() && std::all_of(cs.begin(), cs.end(),
                                              [](char32_t c) { return kClosing.find(c) != std::u32string::npos; });
    // Closing punctuation may reach further back over the letter before it than another letter
    // may.
    float s = closing ? 0.3f : 0.1f;
    bool taken = false;
    // The search goes back over several words, because text of other lines and staves can lie
    // between two letters in left order.
    for (std::size_t g = glued.size(); g-- > 0;) {
      auto& G = glued[g];
      float gap = it.left - G.right;
      // A glued word keeps the single flag of its first character, so "G", "l", "o" can grow into
      // "Glo", while a word that came whole is not extended. A gap of 0.04 of the size or more
      // separates words.
      if (G.single && std::fabs(G.base - it.base) < 0.25f * it.size && std::fabs(G.size / it.size - 1) < 0.25f &&
          -s * a * it.size < gap && gap < 0.04f * a * it.size) {
        G.text += it.text;
        G.right = std::max(G.right, it.right);
        taken = true;
        break;
      }
    }
    if (!taken) glued.push_back(std::move(it));
  }

  std::vector<Item> retained;
  // Repeats are looked for again now that single characters have become words, with a wider reach
  // sideways and against all words retained so far.
  for (auto& it : glued) {
    bool dup = std::any_of(retained.begin(), retained.end(), [&](const Item& k) {
      return k.text == it.text && std::fabs(k.base - it.base) < 0.05f * it.size &&
             std::fabs(k.left - it.left) < 0.5f * a * it.size;
    });
    if (!dup) retained.push_back(std::move(it));
  }

  // Tokens: texts, hyphens, underscores and figures.
  std::vector<Item> tokens;
  for (const auto& it : retained) {
    auto cs = marks_text::chars(it.text);
    // Pieces are placed by equal character widths: "Glo-ri" becomes the text "Glo" over the first
    // three sixths, a hyphen over the fourth and "ri" over the last two.
    float w = (it.right - it.left) / float(std::max<std::size_t>(cs.size(), 1));
    std::size_t i = 0;
    while (i < cs.size()) {
      std::size_t k = i;
      Item t = it;
      if (hyphen_char(cs[i])) {
        while (k < cs.size() && hyphen_char(cs[k])) ++k;
        t.kind = ItemKind::Hyphen;
      } else if (cs[i] == '_') {
        while (k < cs.size() && cs[k] == '_') ++k;
        t.kind = ItemKind::Underscore;
      } else {
        while (k < cs.size() && !hyphen_char(cs[k]) && cs[k] != '_') ++k;
        std::u32string piece = cs.substr(i, k - i);
        std::string text = marks_text::encode(piece);
        if (figure(text)) {
          t.kind = ItemKind::Figure;
        } else if (std::any_of(piece.begin(), piece.end(), marks_text::is_alpha)) {
          t.kind = ItemKind::Text;
        } else {
          // A piece with neither a letter nor a figure, such as a lone comma or "1.", yields no
          // token.
          i = k;
          continue;
        }
        t.text = text;
      }
      if (t.kind != ItemKind::Text && t.kind != ItemKind::Figure) t.text = marks_text::encode(cs.substr(i, k - i));
      t.left = it.left + w * float(i);
      t.right = it.left + w * float(k);
      tokens.push_back(std::move(t));
      i = k;
    }
  }

  // Each token goes to the lowest staff it hangs under, and to a line of that staff.
  const auto& staves = page.staves;
  std::vector<std::vector<Line>> lines(staves.size());
  for (auto& t : tokens) {
    float cx = (t.left + t.right) / 2, top = t.base - 0.7f * t.size;
    std::optional<std::size_t> best;
    for (std::size_t s = 0; s < staves.size(); ++s) {
      const auto& S = staves[s];
      float sp = (S.bottom - S.top) / 4;
      std::optional<float> limit;
      // The space under a staff ends at the nearest staff below that overlaps it sideways, so a
      // staff standing beside it sets no limit. With none below, it reaches ten staff spaces down.
      for (const auto& L : staves)
        if (L.top > S.bottom && L.x0 < S.x1 && L.x1 > S.x0 && (!limit || L.top < *limit)) limit = L.top;
      float lim = limit ? *limit : S.bottom + 10 * sp;
      if (!(S.x0 <= cx && cx <= S.x1 && t.base >= S.bottom + 0.5f * sp && top < lim)) continue;
      // Among the staves that fit, the one with the lowest bottom edge wins.
      if (!best || total_less(staves[*best].bottom, S.bottom)) best = s;
    }
    if (!best) continue;
    bool on_tab = std::any_of(page.tabs.begin(), page.tabs.end(),
                              [&](const notation::TabStaff& T) { return t.base > T.top && top < T.bottom; });
    if (on_tab) continue;
    auto& ls = lines[*best];
    // Tokens share a line when their baselines differ by less than 0.35 of the text size.
    auto line = std::find_if(ls.begin(), ls.end(),
                             [&](const Line& l) { return std::fabs(l.baseline - t.base) < 0.35f * t.size; });
    if (line == ls.end()) {
      ls.push_back(Line{t.base, {}});
      line = ls.end() - 1;
    }
    line->tokens.push_back(std::move(t));
  }

  // Clean the lines of each staff into its verses.
  const bool spread = spread_text(page.slur_engraver);
  std::vector<std::vector<Line>> verses(staves.size());
  for (std::size_t s = 0; s < staves.size(); ++s) {
    auto& ls = lines[s];
    stable_sort_by(ls, [](const Line& l) { return SortKey{0, float_key(l.baseline)}; });
    std::vector<Line> good;
    for (auto& line : ls) {
      stable_sort_by(line.tokens, item_left);
      // The count reads the tokens as they stand at each call, so the test for two texts further
      // down sees the line after the removals.
      auto count = [&](ItemKind k) {
        return std::count_if(line.tokens.begin(), line.tokens.end(), [&](const Item& i) { return i.kind == k; });
      };
      // A line with more figures than words is emptied and then fails the test for two texts; in
      // other lines just the figures go.
      if (count(ItemKind::Figure) > count(ItemKind::Text)) {
        line.tokens.clear();
      } else {
        std::erase_if(line.tokens, [](const Item& i) { return i.kind == ItemKind::Figure; });
      }
      std::vector<Item> left;
      for (auto& t : line.tokens) {
        if (t.kind == ItemKind::Text && (is_direction(t.text) || is_dynamic(t.text))) {
          // The "a" of "a tempo" has already been kept as a word when "tempo" is met, so it is
          // taken back here.
          if (is_tempo_ascii(t.text) && !left.empty() && left.back().kind == ItemKind::Text && left.back().text == "a")
            left.pop_back();
          continue;
        }
        left.push_back(std::move(t));
      }
      line.tokens = std::move(left);
      if (!line.tokens.empty()) {
        std::vector<float> sizes;
        for (const auto& t : line.tokens) sizes.push_back(t.size);
        std::sort(sizes.begin(), sizes.end(), total_less);
        // The median is not pulled down by a few small signs: with sizes 3, 8, 8, 8 it is 8, and
        // the 3 falls under half of it.
        float m = sizes[sizes.size() / 2];
        std::erase_if(line.tokens, [&](const Item& i) { return i.size < 0.5f * m; });
      }
      if (count(ItemKind::Text) < 2 || chord_names(line.tokens)) continue;
      if (spread) {
        std::size_t pairs = 0, tight = 0;
        for (std::size_t i = 0; i + 1 < line.tokens.size(); ++i) {
          const auto& l = line.tokens[i];
          const auto& r = line.tokens[i + 1];
          // Only words directly side by side count; a hyphen or underscore between two syllables
          // takes the pair out of the vote.
          if (l.kind != ItemKind::Text || r.kind != ItemKind::Text) continue;
          ++pairs;
          if (r.left - l.right < 0.35f * a * l.size) ++tight;
        }
        if (pairs > 0 && 2 * tight > pairs) continue;
      }
      good.push_back(std::move(line));
    }
    if (good.empty()) continue;
    const auto& S = staves[s];
    float sp = (S.bottom - S.top) / 4;
    // When even the uppermost remaining line is more than eight staff spaces below the staff, the
    // staff has no verses at all.
    if (good.front().baseline > S.bottom + 8 * sp) continue;
    verses[s].push_back(std::move(good.front()));
    for (std::size_t i = 1; i < good.size(); ++i) {
      // The first gap wider than 2.5 text sizes ends the verses, and the lines beyond it are
      // dropped. The previous line has been moved from, but its baseline is a plain float and can
      // still be read.
      if (good[i].baseline - good[i - 1].baseline > 2.5f * good[i].tokens.front().size) break;
      verses[s].push_back(std::move(good[i]));
    }
  }

  // Syllables.
  std::vector<Syllable> out;
  for (std::size_t s = 0; s < staves.size(); ++s) {
    for (std::size_t v = 0; v < verses[s].size(); ++v) {
      const auto& line = verses[s][v];
      // Verses count from 1 at the top, and the number is capped at what its type holds.
      uint8_t verse = static_cast<uint8_t>(std::min<std::size_t>(v + 1, 255));
      std::vector<const Item*> texts;
      for (const auto& t : line.tokens)
        if (t.kind == ItemKind::Text) texts.push_back(&t);
      for (std::size_t p = 0; p < texts.size(); ++p) {
        const Item& T = *texts[p];
        // The first and last words look as far as the edges of the staff, so a hyphen before or
        // after them at a system's end is still seen.
        float prev_right = p > 0 ? texts[p - 1]->right : staves[s].x0;
        float next_left = p + 1 < texts.size() ? texts[p + 1]->left : staves[s].x1;
        float d = 0.3f * a * T.size;
        // A hyphen may be a text token, a short drawn line or a thin filled shape among the beams.
        // The drawn ones must lie between 0.1 and 0.55 of the text size above the baseline and be
        // at most 1.2 sizes long.
        auto hyphen_in = [&](float lo, float hi) {
          for (const auto& t : line.tokens)
            if (t.kind == ItemKind::Hyphen) {
              float c = (t.left + t.right) / 2;
              if (lo < c && c < hi) return true;
            }
          for (const auto& l : prims.hlines) {
            float c = (l.x0 + l.x1) / 2;
            if (T.base - 0.55f * T.size < l.y && l.y < T.base - 0.1f * T.size && l.x1 - l.x0 <= 1.2f * a * T.size &&
                lo < c && c < hi)
              return true;
          }
          for (const auto& q : prims.beams) {
            float x0 = q[0].first, x1 = x0, y0 = q[0].second, y1 = y0;
            for (const auto& pt : q) {
              x0 = std::min(x0, pt.first);
              x1 = std::max(x1, pt.first);
              y0 = std::min(y0, pt.second);
              y1 = std::max(y1, pt.second);
            }
            float h = y1 - y0, w = x1 - x0, cy = (y0 + y1) / 2, cx = (x0 + x1) / 2;
            // The shape must be flat: less than a sixth of the text size high and at least twice
            // as wide as high, with the aspect bringing the height into x units.
            if (h < T.size / 6 && w >= 2 * a * h && w <= 1.2f * a * T.size && T.base - 0.55f * T.size < cy &&
                cy < T.base - 0.1f * T.size && lo < cx && cx < hi)
              return true;
          }
          return false;
        };
        // The margin d lets a hyphen touch or slightly overlap the words beside it. For "Glo-ri-a"
        // the two flags give Begin, Middle and End.
        bool before = hyphen_in(prev_right - d, T.left + d);
        bool after = hyphen_in(T.right - d, next_left + d);
        bool extend = false;
        for (const auto& t : line.tokens)
          if (t.kind == ItemKind::Underscore) {
            float c = (t.left + t.right) / 2;
            if (T.right - d < c && c < next_left + d) extend = true;
          }
        // Without an underscore, a drawn line near the baseline serves as the extender if it
        // starts close to the word's right edge, before the next word, and is at least 0.8 of the
        // text size long.
        if (!extend)
          for (const auto& l : prims.hlines)
            if (std::fabs(l.y - T.base) <= 0.2f * T.size && l.x0 >= T.right - 0.1f * a * T.size &&
                l.x0 <= T.right + a * T.size && l.x0 < next_left && l.x1 - l.x0 >= 0.8f * a * T.size)
              extend = true;
        Syllabic syl =
            before ? (after ? Syllabic::Middle : Syllabic::End) : (after ? Syllabic::Begin : Syllabic::Single);
        // A word set close to a neighbour, with no hyphen or extender between them, counts as
        // running text and gets no note, apart from the engravers named below.
        bool first_case = p > 0 && !before && T.left - prev_right < 0.35f * a * T.size;
        bool tight =
            first_case || (p + 1 < texts.size() && !after && !extend && next_left - T.right < 0.35f * a * T.size);
        std::optional<notation::NoteRef> note;
        // LilyPond centres every syllable on its note and packs a crowded verse word against word,
        // so a tight word there is still sung.
        if (!tight || spread || page.slur_engraver == notation::SlurEngraver::LilyPond)
          note = note_of(page.measures, s, (T.left + T.right) / 2, a * T.size);

        // Two words that fall on one note are sung together and become one syllable with a space
        // inside. The start of the joined syllable follows the earlier word, its end the later
        // one.
        if (p > 0 && !before && !out.empty() && out.back().staff == s && out.back().verse == verse && note &&
            out.back().note && *out.back().note == *note) {
          auto& last = out.back();
          last.text += " " + tempo::expand_ligatures(T.text);
          bool had_before = last.syllabic == Syllabic::Middle || last.syllabic == Syllabic::End;
          last.syllabic =
              had_before ? (after ? Syllabic::Middle : Syllabic::End) : (after ? Syllabic::Begin : Syllabic::Single);
          last.extend = extend;
          last.right = T.right;
          // The joined text has a new centre, so its note is looked up again and can differ from
          // the one both words had.
          last.note = note_of(page.measures, s, (last.left + T.right) / 2, a * T.size);
          continue;
        }
        Syllable y;
        y.staff = s;
        y.verse = verse;
        // A word set with a ligature ("ﬁelds") is sung and written with its letters.
        y.text = tempo::expand_ligatures(T.text);
        y.syllabic = syl;
        y.extend = extend;
        y.left = T.left;
        y.right = T.right;
        y.base = T.base;
        y.note = note;
        out.push_back(std::move(y));
      }
    }
  }

  // The verse fills the upper 32 bits and the left edge the lower, so the order is by staff, then
  // verse, then from left to right. The two passes below depend on it.
  stable_sort_by(out, [](const Syllable& y) { return SortKey{y.staff, uint64_t(y.verse) << 32 | float_key(y.left)}; });

  // A word hyphenated at the end of a system continues on the staff of the same rank below.
  std::map<std::pair<uint64_t, uint8_t>, bool> continues;
  // Later syllables overwrite earlier ones, so what stays is whether the last syllable of each
  // staff and verse leaves its word open.
  for (const auto& y : out)
    continues[{y.staff, y.verse}] = y.syllabic == Syllabic::Begin || y.syllabic == Syllabic::Middle;
  auto rank = [&](std::size_t s) {
    std::size_t r = 0;
    for (std::size_t k = 0; k < s; ++k)
      if (staves[k].system == staves[s].system) ++r;
    return r;
  };
  std::map<std::pair<uint64_t, uint8_t>, bool> seen;
  for (auto& y : out) {
    // Only the first syllable of a staff and verse can continue a word from the system above.
    if (seen[{y.staff, y.verse}]) continue;
    seen[{y.staff, y.verse}] = true;
    if (y.staff >= staves.size()) continue;
    uint64_t system = staves[y.staff].system;
    // The first system has none before it, and the unsigned subtraction below would wrap around.
    if (system == 0) continue;
    std::size_t r = rank(y.staff);
    for (std::size_t k = 0; k < staves.size(); ++k) {
      if (staves[k].system != system - 1 || rank(k) != r) continue;
      auto it = continues.find({k, y.verse});
      if (it != continues.end() && it->second) {
        // After an open word the first syllable cannot start one: Single becomes End and Begin
        // becomes Middle. Middle and End already continue a word and stay as they are.
        if (y.syllabic == Syllabic::Single)
          y.syllabic = Syllabic::End;
        else if (y.syllabic == Syllabic::Begin)
          y.syllabic = Syllabic::Middle;
      }
      // Rank and system together fit a single staff, so the search ends here whether or not its
      // verse was open.
      break;
    }
  }
  return out;
}

}  // namespace score_reader::lyrics
