#pragma once
// The cached reading of one score PDF: its page readings, made once with the user's overrides in
// force, and a small identity record of the PDF. Both parts are shared and never change, so a
// copy is cheap and may cross threads; the queries read the cache and never the PDF again. Only
// the queries the export and the page canvas ask are here (readiness for MusicXML, staff boxes,
// printed fingerings); the played music under a rectangle is the cached reading's own query.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <optional>
#include <string>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/audition/unreadable_bar.hpp"
#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/notation/page.hpp"

namespace score_reader::musicxml {
struct PitchEdit;
struct AddedNote;
}  // namespace score_reader::musicxml
namespace shared::score_patch_engine {
struct HeardSlur;
}
namespace shared::masking_tape {
struct MaskingTapeData;
}

namespace shared::hidden_bars {

using Pages = std::vector<score_reader::notation::PageNotation>;
using ScoreFingerprint = score_reader::musicxml::ScoreFingerprint;

// The played music under a rectangle with the notes the synthesiser plays for it.
struct VoicedMusic {
  score_reader::hidden::HiddenMusic music;
  std::vector<shared::score_audio::ScoreNote> notes;
};
using Music = std::variant<VoicedMusic, score_reader::notation::Unplayable>;

struct ScorePages {
  std::shared_ptr<const Pages> pages = std::make_shared<const Pages>();
  std::shared_ptr<const ScoreFingerprint> fingerprint = std::make_shared<const ScoreFingerprint>();

  // Reads every page of the PDF with the overrides in force. Bytes that do not load give no
  // pages and a fingerprint holding only the hash; no error is reported.
  // The shared bytes are read in place (held while the reading runs, never copied); a file's not
  // read into memory yet are read from the file. `hash`, when given, is their SHA-256 already taken.
  static ScorePages read_with(const base::SharedBytes& pdf_bytes, score_reader::pdf::GlyphOverrides overrides,
                              std::vector<score_reader::pdf::SystemOverride> system_overrides,
                              std::optional<std::string> hash = std::nullopt);
  // Wraps readings already made, without reading anything (an empty fingerprint).
  static ScorePages from_pages(std::shared_ptr<const Pages> pages);

  // Whether the readings can be built into parts and so exported as MusicXML.
  bool musicxml_ready() const;
  // The staff rectangles of a page; none beyond the last page.
  std::vector<score_reader::Rect> staff_boxes(std::size_t page) const;
  // The printed fingerings of the chosen categories on a page, in the reading's order.
  std::vector<score_reader::Rect> fingering_masks(std::size_t page, bool left_hand, bool right_hand,
                                                  bool string_number) const;
  bool has_vector_fingerings() const;

  // The music under a rectangle of a page, voiced for an instrument (guitar 0 sounds its treble
  // staff an octave down), with refused bars let through by the tolerance (as the hidden music
  // reader takes it); `Empty` when nothing plays there or the page is missing.
  Music music_under_with_tolerance(std::size_t page, score_reader::hidden::Rectangle rect, std::uint32_t instrument,
                                   std::uint8_t tolerance) const;
  // The same with the user's fixes, added notes and slurs applied.
  Music music_with_fixes(std::size_t page, score_reader::hidden::Rectangle rect, std::uint32_t instrument,
                         std::uint8_t tolerance, const std::vector<score_reader::musicxml::PitchEdit>& edits,
                         const std::vector<score_reader::musicxml::AddedNote>& added,
                         const std::vector<shared::score_patch_engine::HeardSlur>& slurs) const;
  // The notes a masking tape hides, or none where nothing plays under it.
  std::optional<std::vector<shared::score_audio::ScoreNote>> notes_under(
      const shared::masking_tape::MaskingTapeData& tape, std::uint32_t instrument) const;
};

// The fonts' names as the fingerprint keeps them: control characters removed, each cut to its
// first 128 characters, sorted, distinct, at most 64.
std::vector<std::string> fingerprint_font_names(const std::vector<std::string>& names);

// The bar the reader refused at a measure of a page (the audition's own).
using shared::audition::refused_bar;

}  // namespace shared::hidden_bars
