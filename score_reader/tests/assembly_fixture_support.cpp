// The reading of engraved fixtures as the assembly takes it, and the one form of measures both a
// written part and another program's MusicXML can give.
#include "score_reader/tests/assembly_fixture_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "score_reader/src/assembly/values.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "tests/support/pdf_builder.hpp"

namespace assembly_fixture {

using score_reader::Frac;
using score_reader::notation::PageNotation;
namespace sa = score_reader::assembly;

// The reading of every page of a fixture, as the assembly takes it.
std::vector<PageNotation> pages_of(const std::string& fixture, score_reader::notation::SlurEngraver engraver) {
  auto pdf = score_reader::pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns void.
  // A fixture that fails to load is recorded here and gives an empty vector below, so callers must
  // check for empty before they go on.
  EXPECT_TRUE(pdf) << fixture;
  std::vector<PageNotation> out;
  if (!pdf) return out;
  for (std::size_t p = 0; p < pdf->page_count(); ++p) {
    auto prims = pdf->page(p);
    auto scene = score_reader::page::PageScene::build(prims);
    auto systems = scene.systems();
    PageNotation page;
    for (std::size_t k = 0; k < scene.staves.size(); ++k) {
      const auto& s = scene.staves[k];
      // A staff beyond the end of the systems list takes its own index as its system number.
      page.staves.push_back(
          {s.top, s.bottom, s.left, s.right, k < systems.size() ? systems[k] : k,
           score_reader::staff_groups::staff_name(prims, s, scene.page_size.first, scene.page_size.second)});
    }
    // The page reader tells the engraving program from the file; the fixture's is known.
    page.slur_engraver = engraver;
    // The reading comes staff by staff; the measures are joined into one list for the page, with
    // those of each staff together.
    for (const auto& staff : score_reader::staff_reading::read_page(scene))
      page.measures.insert(page.measures.end(), staff.measures.begin(), staff.measures.end());
    // The staff reading keeps the bar length its time signature gives as the bar's expected
    // length and leaves the written meter to the page reader; that length stands in for it.
    for (auto& m : page.measures)
      if (auto* r = std::get_if<score_reader::notation::Ok>(&m.music); r && !r->music.written.meter && m.expected)
        r->music.written.meter = score_reader::notation::WrittenMeter{*m.expected, std::nullopt, false};
    out.push_back(std::move(page));
  }
  // Cleaned, aligned and completed as the export prepares every score.
  if (auto tidied = score_reader::musicxml::prepared(out, score_reader::musicxml::score_assembly()))
    return std::move(*tidied);
  // Reached when the preparation gives no result: the pages are then returned as they were read.
  return out;
}

std::string text_of(const Canon& c) {
  std::string s = c.attrs;
  for (const auto& v : c.voices) s += " || " + v;
  return s;
}

// Only an opening tag without attributes matches. `to` limits where that tag may start, not where
// the element ends. An absent element, an unclosed one and an empty one all give the empty string,
// so callers can test a single condition.
std::string between(const std::string& s, const std::string& tag, std::size_t from, std::size_t to) {
  auto a = s.find("<" + tag + ">", from);
  if (a == std::string::npos || a >= to) return {};
  a += tag.size() + 2;
  auto b = s.find("</" + tag + ">", a);
  return b == std::string::npos ? std::string() : s.substr(a, b - a);
}

namespace {

// Octaves count as in MusicXML, where middle C is C4: 12 * (4 + 1) + 0 = 60, and B flat 3 is 12 *
// 4 + 11 - 1 = 58. A step outside A to G makes `at` throw.
int midi_of(const std::string& step, int alter, int octave) {
  static const std::map<std::string, int> pc{{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5}, {"G", 7}, {"A", 9}, {"B", 11}};
  return 12 * (octave + 1) + pc.at(step) + alter;
}

}  // namespace

// The measures of the first part of a MusicXML document, as written by another program.
std::vector<Canon> read_musicxml(const std::string& doc, std::size_t index) {
  std::vector<Canon> out;
  // These four live outside the measure loop because MusicXML states attributes only where they
  // change; a measure that states none takes over the values in force from the one before.
  int divisions = 1;
  std::string key, time, clef;
  // The opening bracket keeps `<score-part id=` in the part list from matching. If there are fewer
  // parts than `index` asks for, `part` becomes npos, the measure search finds nothing and the
  // result is empty.
  auto part = doc.find("<part id=");
  for (std::size_t i = 0; i < index && part != std::string::npos; ++i) part = doc.find("<part id=", part + 1);
  auto part_end = doc.find("</part>", part);
  for (auto m = doc.find("<measure", part); m != std::string::npos && m < part_end; m = doc.find("<measure", m + 1)) {
    auto end = doc.find("</measure>", m);
    std::string body = doc.substr(m, end - m);
    if (auto d = between(body, "divisions"); !d.empty()) divisions = std::stoi(d);
    if (auto f = between(body, "fifths"); !f.empty()) key = f;
    if (auto b = between(body, "beats"); !b.empty()) time = b + "/" + between(body, "beat-type");
    if (auto s = between(body, "sign"); !s.empty()) clef = s + between(body, "line");
    Canon c;
    c.attrs = "key ";
    c.attrs += key;
    c.attrs += " time ";
    c.attrs += time;
    c.attrs += " clef ";
    c.attrs += clef;
    std::map<int, std::vector<std::string>> voices;
    // Both count in divisions from the start of the measure: where the next note begins, and where
    // the last note outside a chord began.
    long pos = 0, last_onset = 0;
    // Walks notes, backups and forwards in document order, since onsets follow from their
    // sequence. npos is the largest size_t, so the minimum is the nearest one found, and npos only
    // when none is left.
    for (std::size_t i = 0; i < body.size();) {
      auto n = body.find("<note", i), b = body.find("<backup>", i), f = body.find("<forward>", i);
      std::size_t next = std::min({n, b, f});
      if (next == std::string::npos) break;
      if (next == b || next == f) {
        long d = std::stol(between(body, "duration", next));
        // A backup lets another voice start earlier: after a 4/4 bar filled at 2 divisions, pos is
        // 8, and a backup of 8 returns it to 0.
        pos += next == b ? -d : d;
        i = next + 1;
        continue;
      }
      auto ne = body.find("</note>", next);
      std::string note = body.substr(next, ne - next);
      bool chord = note.find("<chord/>") != std::string::npos;
      // Each note must have a duration: stol throws on the empty string that a note without one,
      // such as a grace note, would give.
      long dur = std::stol(between(note, "duration"));
      // By the time a chord note is read, pos has already moved past the note it sounds with, so
      // the saved onset is used.
      long onset = chord ? last_onset : pos;
      std::string what =
          note.find("<rest") != std::string::npos
              ? "r"
              : std::to_string(midi_of(between(note, "step"),
                                       between(note, "alter").empty() ? 0 : std::stoi(between(note, "alter")),
                                       std::stoi(between(note, "octave"))));
      std::string type = between(note, "type");
      std::size_t dots = 0;
      for (auto p = note.find("<dot/>"); p != std::string::npos; p = note.find("<dot/>", p + 1)) ++dots;
      // A triplet gives " 3:2"; a note outside a tuplet adds nothing.
      std::string tuplet = between(note, "actual-notes");
      if (!tuplet.empty()) {
        tuplet.insert(0, " ");
        tuplet += ":";
        tuplet += between(note, "normal-notes");
      }
      std::string ties;
      // Stop comes before start whatever the order in the document, so that a note with both reads
      // the same as in canon_of.
      if (note.find("<tie type=\"stop\"/>") != std::string::npos) ties += " tie-stop";
      if (note.find("<tie type=\"start\"/>") != std::string::npos) ties += " tie-start";
      int voice = std::stoi(between(note, "voice").empty() ? "1" : between(note, "voice"));
      // The onset becomes a fraction of a whole note, which is four quarters of `divisions` each:
      // 3 at 2 divisions is 3/8. This makes it comparable whatever divisions the document chose.
      Frac at = Frac::make(uint32_t(onset), uint32_t(4 * divisions));
      std::string ev = at.text();
      for (const std::string& piece :
           {std::string(" "), what, std::string(" "), type, std::string(dots, '.'), tuplet, ties})
        ev += piece;
      auto& list = voices[voice];
      // Further chord heads join the event already listed, without repeating onset or type: a
      // quarter chord of C4 and E4 ends in "60 quarter + 64".
      if (chord && !list.empty()) {
        list.back() += " + ";
        list.back() += what;
        list.back() += ties;
      } else {
        list.push_back(ev);
      }
      // Chord notes must not advance the position, or everything after them in the voice would
      // come too late.
      if (!chord) {
        last_onset = pos;
        pos += dur;
      }
      // Continuing at the closing tag skips the inside of the note, where `<notehead>` would
      // otherwise match the search for `<note`.
      i = ne;
    }
    // The map yields voices by ascending number, whatever order the document wrote them in;
    // numbers without events leave no gap.
    for (auto& [v, events] : voices) {
      std::string s;
      for (const auto& e : events) s += (s.empty() ? "" : "; ") + e;
      c.voices.push_back(s);
    }
    out.push_back(std::move(c));
  }
  return out;
}

namespace {

// Octave clefs share the sign of the plain clef, so the octave shift takes no part in the
// comparison; the line is added separately by the caller.
const char* clef_sign(score_reader::symbols::Clef c) {
  using score_reader::symbols::Clef;
  switch (c) {
    case Clef::F:
    case Clef::F8va:
    case Clef::F8vb: return "F";
    case Clef::C: return "C";
    case Clef::PercussionOneLine: return "percussion";
    default: return "G";
  }
}

}  // namespace

// `divisible` is reset here, so it holds the count for this call alone. The text built for each
// event must match read_musicxml piece by piece, spaces included, because measures are compared as
// strings.
std::vector<Canon> canon_of(const score_reader::musicxml::Part& part, uint32_t divisions, std::size_t& divisible) {
  std::vector<Canon> out;
  divisible = 0;
  for (const auto& b : part.bars) {
    Canon c;
    c.attrs = "key " + (b.key ? std::to_string(*b.key) : std::string()) + " time " + std::to_string(b.beats) + "/" +
              std::to_string(b.beat_type) + " clef " + (b.clef ? clef_sign(*b.clef) : "") + std::to_string(b.clef_line);
    for (const auto& v : b.voices) {
      std::string s;
      for (const auto& e : v) {
        std::string what;
        for (std::size_t i = 0; i < e.notes.size(); ++i) {
          const auto& n = e.notes[i];
          // The first head's ties are held back here, since they belong after the note type, while
          // those of later heads follow their pitch directly.
          std::string ties = std::string(n.tie_stop ? " tie-stop" : "") + (n.tie_start ? " tie-start" : "");
          what += (i ? " + " : "") + std::to_string(n.midi) + (i ? ties : "");
        }
        std::string first_ties;
        if (!e.notes.empty())
          first_ties = std::string(e.notes[0].tie_stop ? " tie-stop" : "") + (e.notes[0].tie_start ? " tie-start" : "");
        if (e.notes.empty()) what = "r";
        // A whole-bar rest is compared without its type: MuseScore writes none.
        std::string type = e.written == score_reader::musicxml::WrittenKind::None || e.measure_rest
                               ? std::string()
                               : std::string(sa::kTypeNames[std::size_t(e.value)]);
        std::string tuplet = e.written == score_reader::musicxml::WrittenKind::Tuplet
                                 ? " " + std::to_string(e.actual_notes) + ":" + std::to_string(e.normal_notes)
                                 : std::string();
        // Chords list their first head's ties after the type, like the other side.
        std::string head = e.notes.empty() ? "r" : std::to_string(e.notes[0].midi);
        // `what` begins with `head` for rests and notes alike, so the cut leaves just the later
        // heads: "60 + 64 tie-start" becomes " + 64 tie-start", and a rest leaves nothing.
        std::string rest = what.substr(head.size());
        if (!s.empty()) s += "; ";
        for (const std::string& piece : {e.onset.text(), std::string(" "), head, std::string(" "), type,
                                         std::string(e.dots, '.'), tuplet, first_ties, rest})
          s += piece;
        // Durations are fractions of a whole note. An eighth-note triplet member, 1/12, gives 4 *
        // 3 = 12 units at 3 divisions, which 12 divides; at 2 divisions the 8 units do not divide.
        // The zero check must come first, as a remainder by zero is undefined.
        uint64_t units = uint64_t(e.duration.num) * 4 * divisions;
        if (e.duration.den != 0 && units % e.duration.den == 0) ++divisible;
      }
      c.voices.push_back(s);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace assembly_fixture
