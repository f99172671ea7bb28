// The lists of bars left out and bars written in doubt that the export dialog shows.
#include <fmt/format.h>

#include <cmath>

#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::musicxml {

using notation::Unplayable;

namespace {

// Where a bar was found. measure indexes the page's own list and means nothing unless found is
// set; position counts bars along the staff from 1, and 0 says that no bar matched.
struct Located {
  bool found = false;
  std::size_t measure = 0;
  std::size_t staff = 0;
  std::size_t position = 0;
};

// Walks the page's bars in list order, counting those of the wanted staff until one starts at x.
// With bars on staves 0, 1, 0, looking for the last of them gives measure 2 but position 2, since
// the bar of staff 1 is not counted. A miss still carries the staff that was asked for.
Located locate(const Pages& pages, std::size_t page, std::size_t staff, float x) {
  Located l;
  l.staff = staff;
  if (page >= pages.size()) return l;
  std::size_t along = 0;
  const auto& ms = pages[page].measures;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    if (ms[i].staff != staff) continue;
    ++along;
    // The x is a float kept as part of a bar's key, so it is matched within a small tolerance
    // instead of exactly.
    if (std::fabs(ms[i].x0 - x) < 1e-4f) return {true, i, static_cast<std::size_t>(ms[i].staff), along};
  }
  return l;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// The first character upper-cased (full Unicode upper case for the Latin, Greek and Cyrillic
// letters a sentence can begin with; others stay as they are).
std::string capitalised(std::string t) {
  if (t.empty()) return t;
  unsigned char c = static_cast<unsigned char>(t[0]);
  if (c >= 'a' && c <= 'z') {
    t[0] = static_cast<char>(c - 32);
  } else if (c == 0xC3 && t.size() > 1) {
    // In UTF-8 the lead byte 0xC3 covers U+00C0 to U+00FF, where a small letter's second byte is
    // 0x20 above its capital's: C3 A9 becomes C3 89. 0xB7 is the division sign, and 0xBF is a
    // letter whose capital lies outside this block, so both are left alone.
    unsigned char d = static_cast<unsigned char>(t[1]);
    if (d == 0x9F) return "SS" + t.substr(2);  // sharp s
    if (d >= 0xA0 && d <= 0xBE && d != 0xB7) t[1] = static_cast<char>(d - 0x20);
  }
  return t;
}

}  // namespace

// These are fragments, not sentences: reason() sets them in brackets inside its own text, so they
// take no capital and no full stop.
std::string_view short_text(Unplayable r) {
  switch (r) {
    case Unplayable::UnknownGlyph: return "a sign it does not know";
    case Unplayable::GraceOrCue: return "grace or cue notes";
    case Unplayable::Harmonic: return "harmonics";
    case Unplayable::NoClef: return "no clef";
    case Unplayable::StrayAccidental: return "an accidental by no note";
    case Unplayable::UnreadNote: return "a note it could not read";
    case Unplayable::Tuplet: return "a tuplet";
    case Unplayable::Ottava: return "an octave sign";
    case Unplayable::DoesNotFill: return "its notes do not fill the bar";
    case Unplayable::Ambiguous: return "it could be read more than one way";
    case Unplayable::Empty: return "nothing to play";
    case Unplayable::TabDisagrees: return "the staff and the tablature disagree";
    case Unplayable::Unpitched: return "unpitched notes";
  }
  return "";
}

// The tag picks the sentence; only tag 1 also reads why.reason, and only tag 9 reads why.length. A
// tag with no case of its own gets the sentence about staves that do not line up, so a new tag
// needs a case here to say anything else.
std::string reason(const Why& why) {
  switch (why.tag) {
    case 1:
      if (why.reason == Unplayable::Empty)
        return "No notes were found in it. If it has music, add its notes in the Bar Fixer.";
      return fmt::format(
          "The reader could not read it ({}) and has no reading to offer. Fix its notes in the Bar Fixer.",
          short_text(why.reason));
    case 2: return "Not every note's letter is known, so it cannot be spelled.";
    case 3: return "Its time signature is not known.";
    case 4: return "Its key signature is not known, or changes inside the bar.";
    case 5: return "Its clef is not known, or changes inside the bar.";
    case 8: return "Its notes do not add up to its time signature.";
    case 9: {
      // A length of 3/7 reads "3/7 of a whole note"; zero held as 0/1 reads "nothing".
      std::string len = why.length.num == 0 && why.length.den == 1
                            ? std::string("nothing")
                            : fmt::format("{}/{} of a whole note", why.length.num, why.length.den);
      return fmt::format("A note or a gap in it lasts {}, a length no written note has: its timing does not add up.",
                         len);
    }
    case 10: return "Notes in one of its voices overlap.";
    case 11: return "A tie in it meets no note on the other side.";
    case 12: return "A tuplet in it does not close, or mixes ratios.";
    default: return "Its staves do not line up with the rest of the score.";
  }
}

// Rows for single bars come first, then one row for each dropped line of staves. A bar of tier 0
// is listed whatever the options; one of a higher tier only when its tier is under the precision
// asked and lucky is off. At 85 percent a bar of tier 80 is listed and one of tier 90 is not.
std::vector<LeftOutBar> left_out(const Pages& pages, const ExportQualities& report, uint8_t precision_percent,
                                 bool lucky) {
  std::vector<LeftOutBar> out;
  const Assembly& asm_ = *report.assembly;
  for (std::size_t w = 0; w < report.tiers.size(); ++w) {
    uint8_t tier = report.tiers[w];
    if (!(tier == 0 || (!lucky && tier < precision_percent))) continue;
    std::size_t page, staff;
    float x;
    std::string text;
    // An entry in report.left_out brings its own place and cause, so it is preferred to the bar's
    // key. A bar with neither has no place to show and gets no row.
    auto lo =
        std::find_if(report.left_out.begin(), report.left_out.end(), [&](const LeftOut& l) { return l.bar == w; });
    if (lo != report.left_out.end()) {
      page = lo->page, staff = lo->staff, x = lo->x;
      text = reason(lo->why);
    } else if (w < report.bar_keys.size()) {
      const BarKey& k = report.bar_keys[w];
      page = k.page, staff = k.staff, x = k.x;
      std::string_view what = tier == 90 ? "Only a best-effort reading of it, which no one has checked"
                              : tier == 80
                                  ? "Only its heads as the page shows them, timed by eye, which no one has checked"
                                  : "A reading no one has checked";
      text = fmt::format("{} ({}%), under the {}% asked.", what, tier, precision_percent);
    } else {
      continue;
    }
    Located l = locate(pages, page, staff, x);
    // l.measure is only a default 0 after a miss, so the printed number is looked up only for a
    // bar that was found; otherwise the bar's index in the report, counted from 1, stands in.
    std::optional<uint64_t> printed = l.found ? asm_.printed_number(pages, page, l.measure) : std::nullopt;
    out.push_back({text, printed.value_or(w + 1), page + 1, l.staff, l.position});
  }
  StaffLayout layout = asm_.layout(pages);
  // A dropped line has no tier of its own, so it is reported from the layout, placed by its first
  // staff.
  for (const DroppedSystem& d : layout.dropped) {
    Located l = locate(pages, d.page, d.first_staff, d.x);
    LeftOutBar b;
    if (l.found) {
      b.number = asm_.printed_number(pages, d.page, l.measure).value_or(0);
      b.staff = l.staff;
      b.position = l.position;
    } else {
      // 0 stands for a number that is not known, here and when a bar that was found has no printed
      // one.
      b.number = 0;
      b.staff = d.first_staff;
      b.position = 1;
    }
    b.text =
        fmt::format("A line of {} where the score has {}: no part matches it by name or brace, so its {} {} left out.",
                    counted(d.staves, "staff", "staves"), counted(layout.staves.value_or(0), "staff", "staves"),
                    counted(d.bars, "bar", "bars"), d.bars == 1 ? "is" : "are");
    b.page = d.page + 1;
    out.push_back(std::move(b));
  }
  return out;
}

// Each flagged bar is placed through its key in the report; an index with no key is passed over.
// Without a printed number the row falls back on the number the flag carries.
std::vector<LeftOutBar> flagged_rows(const Pages& pages, const ExportQualities& report,
                                     const MusicXmlExportOptions& options) {
  std::vector<LeftOutBar> out;
  for (const FlaggedBar& f : flagged(report, options)) {
    if (f.index >= report.bar_keys.size()) continue;
    const BarKey& k = report.bar_keys[f.index];
    Located l = locate(pages, k.page, k.staff, k.x);
    std::optional<uint64_t> printed =
        l.found ? report.assembly->printed_number(pages, k.page, l.measure) : std::nullopt;
    // The notes become one sentence: "clef guessed" and "key guessed" give "Clef guessed; key
    // guessed."
    std::string text = capitalised(fmt::format("{}", fmt::join(f.notes, "; ")));
    if (!text.empty() && !text.ends_with(".")) text += ".";
    out.push_back({text, printed.value_or(f.number), k.page + 1, l.staff, l.position});
  }
  return out;
}

std::string left_out_row(const LeftOutBar& bar) { return fmt::format("Bar {}, page {}", bar.number, bar.page); }

}  // namespace score_reader::musicxml
