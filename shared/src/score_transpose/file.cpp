/*
 * Moves page readings into another key and feeds the two exports, a PDF with redrawn pages and
 * MusicXML. transposed_reading_pages does the musical move and both exports go through it. For the
 * PDF, drawn_pdf has to run first: drawn_reading_pages takes its list of drawn pages and corrects
 * the moved reading to match the ink, and written_score then consumes the document. Pages are
 * addressed by their index in the whole score until the last step, where the PDF is cut to the
 * chosen ones.
 */
#include "shared/src/score_transpose/file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/flatten.hpp"
#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace shared::score_transpose {

namespace {

namespace nt = score_reader::notation;
namespace tr = score_reader::transposition;

// The sum is taken in 32 bits before the clamp, so midi 5 moved by -12 gives -7 and then 0 instead
// of wrapping as a byte, and 120 moved by 12 gives 127.
uint8_t raised(uint8_t midi, int32_t semitones) { return uint8_t(std::clamp(int32_t(midi) + semitones, 0, 127)); }

// The partial reading counts only when the bar has no full one. The pointer leads into the measure
// itself, so it must not outlive a change to that measure's music.
const nt::MeasureMusic* bar_reading(const nt::Measure& m) {
  if (const nt::MeasureMusic* r = nt::reading_of(m.music)) return r;
  return m.partial ? &*m.partial : nullptr;
}

std::optional<tr::KeySignature> key_of(const nt::MeasureMusic* r) {
  if (!r || !r->written.key) return std::nullopt;
  return tr::KeySignature::from_alters(*r->written.key);
}

// Steps and notes pair up by index, and the shorter list ends the loop. The alteration is worked
// out from the step and the note's midi, so the notes must still hold their old pitches here.
void move_steps(base::SlimList<int32_t>& steps, const base::SlimList<nt::NoteEvent>& notes, const tr::Transposer& t) {
  for (std::size_t k = 0; k < steps.size() && k < notes.size(); ++k)
    steps[k] = t.note(steps[k], score_reader::patch_engine::current_alter(steps[k], notes[k].midi)).first;
}

}  // namespace

void move_music(nt::MeasureMusic& music, const tr::Transposer& t) {
  if (music.written.drums) return;
  // Steps go before pitches: once the loops below have raised the midi values, move_steps would
  // derive wrong alterations from them.
  move_steps(music.written.steps, music.notes, t);
  move_steps(music.written.held_steps, music.held, t);
  move_steps(music.written.tied_steps, music.tied, t);
  for (auto* list : {&music.notes, &music.held, &music.tied, &music.tied_out})
    for (nt::NoteEvent& n : *list) n.midi = raised(n.midi, t.semitones);
  for (nt::Grace& g : music.graces) g.midi = raised(g.midi, t.semitones);
  for (auto& [note, o] : music.ornaments) {
    o.upper = raised(o.upper, t.semitones);
    o.lower = raised(o.lower, t.semitones);
  }
  // Replaced only where a key was written, so a bar without a key signature does not gain one.
  if (music.written.key) music.written.key = t.key.alters();
}

Readings transposed_reading_pages(const Readings& pages, bool flats, int8_t semitones, const PageSelection& selection) {
  Readings out = pages;
  if (semitones == 0) return out;
  const tr::TranspositionInterval interval{semitones, flats};
  tr::KeySignature in_force{0};
  // Finds the first key written in any full reading, so that bars standing before it are moved in
  // that key too. The lambda lets one return leave both loops; without a written key, in_force
  // stays at KeySignature{0}.
  [&] {
    for (const auto& page : pages)
      for (const auto& m : page.measures)
        if (const nt::MeasureMusic* r = nt::reading_of(m.music); r && r->written.key) {
          in_force = tr::KeySignature::from_alters(*r->written.key).value_or(tr::KeySignature{0});
          return;
        }
  }();
  for (std::size_t i = 0; i < out.size(); ++i) {
    nt::PageNotation& page = out[i];
    const bool chosen = selection.contains(i);
    std::vector<tr::KeySignature> bar_keys;
    for (nt::Measure& m : page.measures) {
      // The key is read before move_music overwrites it, and on pages not chosen as well: with
      // only the second page chosen, a key written on the first still governs it. A bar without a
      // usable key keeps the previous one.
      if (const auto key = key_of(bar_reading(m))) in_force = *key;
      bar_keys.push_back(in_force);
      if (!chosen) continue;
      const tr::Transposer t = tr::Transposer::make(in_force, interval);
      if (auto* ok = std::get_if<nt::Ok>(&m.music)) move_music(ok->music, t);
      if (m.partial) move_music(*m.partial, t);
      for (nt::EyeNote& n : m.by_eye) n.midi = raised(n.midi, semitones);
      for (nt::LeftOutNote& n : m.left_out_notes) n.midi = raised(n.midi, semitones);
    }
    if (!chosen) continue;
    for (nt::ChordSymbol& c : page.chords) {
      // bar_keys has one entry per measure, at the measure's index. A chord tied to no note, or to
      // a measure outside the page, takes the key in force at the page's end.
      const tr::KeySignature key = c.note && c.note->measure < bar_keys.size() ? bar_keys[c.note->measure] : in_force;
      c.chord = tr::Transposer::make(key, interval).chord(c.chord);
    }
  }
  return out;
}

Readings drawn_reading_pages(const FixedScore& fixed, const std::vector<TransposedPage>& drawn, bool flats,
                             int8_t semitones, const PageSelection& selection) {
  Readings out = transposed_reading_pages(*fixed.pages, flats, semitones, selection);
  for (std::size_t i = 0; i < out.size() && i < drawn.size(); ++i) {
    if (!selection.contains(i)) continue;
    nt::PageNotation& page = out[i];
    const TransposedPage& t = drawn[i];
    page.fingerings.fingerings.clear();
    auto moved_to = [&](nt::Point& p) {
      // Heads are matched by printed position: an entry {0.30, 0.40, 0.30, 0.38} takes a head at
      // (0.30, 0.40) to (0.30, 0.38). Stopping at the first match keeps a moved head from being
      // caught by a later entry that starts where it landed.
      for (const auto& h : t.moved_heads)
        if (std::fabs(h[0] - p.first) < 1e-4f && std::fabs(h[1] - p.second) < 1e-4f) {
          p = {h[2], h[3]};
          return;
        }
    };
    for (std::size_t j = 0; j < page.measures.size(); ++j) {
      nt::Measure& m = page.measures[j];
      auto* ok = std::get_if<nt::Ok>(&m.music);
      if (!ok) continue;
      if (std::find(t.moved_bars.begin(), t.moved_bars.end(), j) == t.moved_bars.end()) {
        // Shown as printed: the reading must not claim the new key for it.
        m.partial = std::move(ok->music);
        // Set only after the music has been moved out, since this assignment destroys the Ok that
        // ok points to.
        m.music = nt::refusal(nt::Unplayable::UnreadNote);
        continue;
      }
      for (auto& p : ok->music.heads) moved_to(p);
      for (auto& p : ok->music.held_heads) moved_to(p);
      for (auto& g : ok->music.graces) moved_to(g.head);
    }
  }
  return out;
}

base::Result<DrawnPdf> drawn_pdf(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats, int8_t semitones,
                                 const PageSelection& selection) {
  if (semitones == 0) return base::err("At concert pitch the score is the print itself.");
  auto loaded = score_reader::pdf::ScorePdf::load(pdf);
  if (!loaded) return base::err(fmt::format("Could not read the PDF: {}", loaded.error()));
  std::vector<TransposedPage> pages;
  std::vector<score_reader::patch_engine::flatten::PageInk> inks;
  // Pages are drawn only where both the reading and the PDF have one: five readings against three
  // PDF pages give three.
  const std::size_t count = std::min(fixed.pages ? fixed.pages->size() : 0, loaded->page_count());
  const PageFixes none;
  for (std::size_t i = 0; i < count; ++i) {
    TransposedPage page;
    // A page not chosen still adds an empty entry to pages, so drawn[i] stays page i. inks holds
    // chosen pages only, each given its index through to_ink: with just page 2 of three chosen,
    // pages has three entries and inks one.
    if (selection.contains(i)) {
      const PageFixes& fixes = i < fixed.fixes.size() ? fixed.fixes[i] : none;
      page = transpose_page_with((*fixed.pages)[i], page_print_of(*loaded, i), flats, semitones, fixes);
      inks.push_back(page.to_ink(i));
    }
    pages.push_back(std::move(page));
  }
  // Drawn into the document just read: the file is parsed once for the whole export.
  if (auto drawn = score_reader::patch_engine::flatten::apply_ink(*loaded, inks); !drawn)
    return base::err(drawn.error());
  return DrawnPdf{std::move(*loaded), std::move(pages)};
}

base::Result<std::vector<uint8_t>> transposed_file(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats,
                                                   int8_t semitones) {
  auto drawn = drawn_pdf(pdf, fixed, flats, semitones, PageSelection{});
  if (!drawn) return base::err(drawn.error());
  const Readings readings = drawn_reading_pages(fixed, drawn->pages, flats, semitones, PageSelection{});
  return score_reader::pdf::written_score(std::move(drawn->document), std::nullopt, &readings);
}

base::Result<std::vector<uint8_t>> exported_pages(std::span<const uint8_t> pdf, const FixedScore& fixed, bool flats,
                                                  int8_t semitones, const PageSelection& selection) {
  if (!selection.pages) return transposed_file(pdf, fixed, flats, semitones);
  const std::vector<std::size_t> listed(selection.pages->begin(), selection.pages->end());
  // Handled before drawn_pdf, which refuses 0 semitones; a whole-score export at 0 does reach that
  // refusal.
  if (semitones == 0) return score_reader::pdf::keep_pages(pdf, listed);
  auto drawn = drawn_pdf(pdf, fixed, flats, semitones, selection);
  if (!drawn) return base::err(drawn.error());
  Readings readings = drawn_reading_pages(fixed, drawn->pages, flats, semitones, selection);
  Readings carried;
  // Follows the order of listed, so for pages 1 and 3 the carried readings are those of page 1,
  // then page 3.
  for (std::size_t i : listed)
    if (i < readings.size()) carried.push_back(std::move(readings[i]));
  return score_reader::pdf::written_score(std::move(drawn->document), listed, &carried);
}

std::variant<score_reader::musicxml::TransposedExport, std::string> transposed_export_pages(
    std::shared_ptr<const Readings> pages, const score_reader::musicxml::ScoreFingerprint& fingerprint,
    const std::vector<shared::score_patch::ScorePatch>& patches,
    const std::vector<score_reader::musicxml::BarKey>& confirmations, bool flats, int8_t semitones,
    const PageSelection& selection, score_reader::musicxml::ExportFormat format, std::string_view stem) {
  const FixedScore fixed = fixed_score(std::move(pages), patches, confirmations);
  // Tested after the call because fixed_score accepts null pages and hands the null back.
  if (!fixed.pages) return std::string("The score is still being read.");
  Readings moved = transposed_reading_pages(*fixed.pages, flats, semitones, selection);
  std::optional<std::vector<std::size_t>> chosen;
  if (selection.pages) chosen.emplace(selection.pages->begin(), selection.pages->end());
  // The whole reading goes along with the chosen indices, which count pages of the full score; it
  // is not cut here as it is for the PDF.
  return score_reader::musicxml::transposed_export_pages(std::move(moved), fingerprint, chosen, format, stem);
}

}  // namespace shared::score_transpose
