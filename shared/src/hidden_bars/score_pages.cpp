/*
 * Reads a PDF into notation pages with a fingerprint of the file, and answers questions about
 * those pages: where staves and fingerings lie, and which notes sit under a rectangle. Overrides
 * are installed before the pages are read, so the fixed result already contains them. Requests for
 * music meet in music_with_fixes, which finds the notes, applies fixes and slurs to that result
 * and voices it last, leaving the shared pages unchanged.
 */
#include "shared/src/hidden_bars/score_pages.hpp"

#include <algorithm>

#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/hidden_bars/voiced.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace shared::hidden_bars {

namespace pdf = score_reader::pdf;

namespace {

// The control characters below the space, the delete character and the range 0x80 to 0x9F.
bool control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// One character of a font name: a UTF-8 sequence, or a lone byte taken as the character of its
// value when the bytes are no UTF-8 there.
std::pair<char32_t, std::size_t> next_char(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The leading bits give the sequence length; 0 marks a byte that cannot start one. Such a byte,
  // or a sequence cut off by the end of the name, is taken alone.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n <= 1 || i + n > s.size()) return {b, 1};
  // The mask keeps the first byte's payload bits, and later bytes add six each. C3 A9 gives 3,
  // then 3 * 64 + 0x29 = 0xE9.
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    auto t = static_cast<unsigned char>(s[i + k]);
    // Only the first byte is consumed here, so reading resumes at the byte that broke the
    // sequence.
    if ((t & 0xC0) != 0x80) return {b, 1};
    c = (c << 6) | (t & 0x3F);
  }
  return {c, n};
}

std::string cleaned_name(std::string_view name) {
  std::string out;
  std::size_t kept = 0;
  // The limit counts kept characters, not bytes, and dropped control characters do not use it up.
  // A lone byte 0x85 counts as a control character and goes; a lone 0xE9 stays.
  for (std::size_t i = 0; i < name.size() && kept < 128;) {
    auto [c, n] = next_char(name, i);
    if (!control(c)) {
      // A lone byte that is no UTF-8 stays as it was given.
      out.append(name.substr(i, n));
      ++kept;
    }
    i += n;
  }
  return out;
}

}  // namespace

std::vector<std::string> fingerprint_font_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  // Cleaning comes before sorting because names that differed only in control characters or past
  // the length limit become equal, and std::unique removes only neighbours.
  for (const auto& n : names) out.push_back(cleaned_name(n));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // Cut after sorting, so which 64 names remain does not depend on the order they came in.
  if (out.size() > 64) out.resize(64);
  return out;
}

ScorePages ScorePages::read_with(const base::SharedBytes& pdf_bytes, pdf::GlyphOverrides overrides,
                                 std::vector<pdf::SystemOverride> system_overrides, std::optional<std::string> hash) {
  ScorePages out;
  auto fingerprint = std::make_shared<ScoreFingerprint>();
  // A hash passed in is taken as it is and must belong to these bytes. It is set before loading,
  // so a PDF that does not load still yields a fingerprint with its hash.
  fingerprint->hash = hash ? std::move(*hash) : shared::library::sha256_of(pdf_bytes);
  auto loaded = pdf::ScorePdf::load(pdf_bytes);
  if (!loaded) {
    out.fingerprint = std::move(fingerprint);
    return out;
  }
  loaded->set_overrides(std::move(overrides));
  loaded->set_system_overrides(std::move(system_overrides));
  fingerprint->font_names = fingerprint_font_names(loaded->font_names());
  fingerprint->producer = loaded->producer();
  fingerprint->page_count = static_cast<std::uint32_t>(loaded->page_count());
  auto pages = score_reader::page_reading::read_score(*loaded);
  namespace pe = score_reader::patch_engine;
  // Needs the pages just read, so it must run before they are moved into the result.
  fingerprint->scanned = pe::scan_status(*loaded, pages) == pe::ScanStatus::Scanned;
  out.pages = std::make_shared<const Pages>(std::move(pages));
  out.fingerprint = std::move(fingerprint);
  return out;
}

ScorePages ScorePages::from_pages(std::shared_ptr<const Pages> pages) {
  ScorePages out;
  // A null pointer leaves the pages a new ScorePages starts with. No fingerprint is set here.
  if (pages) out.pages = std::move(pages);
  return out;
}

// The optional from readiness holds something when the pages are not ready, so an empty one means
// yes.
bool ScorePages::musicxml_ready() const { return !score_reader::musicxml::readiness(*pages).has_value(); }

std::vector<score_reader::Rect> ScorePages::staff_boxes(std::size_t page) const {
  std::vector<score_reader::Rect> out;
  if (page >= pages->size()) return out;
  for (const auto& s : (*pages)[page].staves) out.push_back(score_reader::Rect{s.x0, s.top, s.x1, s.bottom});
  return out;
}

std::vector<score_reader::Rect> ScorePages::fingering_masks(std::size_t page, bool left_hand, bool right_hand,
                                                            bool string_number) const {
  std::vector<score_reader::Rect> out;
  // With every category off, or a page out of range, there is nothing to mask.
  if ((!left_hand && !right_hand && !string_number) || page >= pages->size()) return out;
  using score_reader::notation::FingeringCategory;
  for (const auto& f : (*pages)[page].fingerings.fingerings) {
    bool on = (f.category == FingeringCategory::LeftHand && left_hand) ||
              (f.category == FingeringCategory::RightHand && right_hand) ||
              (f.category == FingeringCategory::StringNumber && string_number);
    if (on) out.push_back(f.rect);
  }
  return out;
}

bool ScorePages::has_vector_fingerings() const {
  return std::any_of(pages->begin(), pages->end(), [](const auto& p) { return !p.fingerings.fingerings.empty(); });
}

namespace {

Music voiced_music(score_reader::hidden::HiddenMusic music, std::uint32_t instrument) {
  if (music.notes.empty()) return score_reader::notation::Unplayable::Empty;
  VoicedMusic out;
  // The notes are voiced before the music is moved away on the next line. Only the low eight bits
  // of the instrument set the flag: 0x100 gives false, 0x101 true.
  out.notes = voiced(music.notes, (instrument & 0xFF) != 0);
  out.music = std::move(music);
  return out;
}

}  // namespace

Music ScorePages::music_under_with_tolerance(std::size_t page, score_reader::hidden::Rectangle rect,
                                             std::uint32_t instrument, std::uint8_t tolerance) const {
  return music_with_fixes(page, rect, instrument, tolerance, {}, {}, {});
}

Music ScorePages::music_with_fixes(std::size_t page, score_reader::hidden::Rectangle rect, std::uint32_t instrument,
                                   std::uint8_t tolerance, const std::vector<score_reader::musicxml::PitchEdit>& edits,
                                   const std::vector<score_reader::musicxml::AddedNote>& added,
                                   const std::vector<shared::score_patch_engine::HeardSlur>& slurs) const {
  if (page >= pages->size()) return score_reader::notation::Unplayable::Empty;
  auto heard = score_reader::hidden::hidden_music_with_tolerance((*pages)[page], rect, tolerance);
  // The reason is passed on before any fix is applied, so an added note does not make an
  // unplayable rectangle playable.
  if (auto* why = std::get_if<score_reader::notation::Unplayable>(&heard)) return *why;
  auto& music = std::get<score_reader::hidden::HiddenMusic>(heard);
  if (!edits.empty() || !added.empty()) score_reader::patch_engine::apply_fixes(page, (*pages)[page], music, edits, added);
  // Slurs come after the fixes and so work on the edited and added notes.
  if (!slurs.empty()) shared::score_patch_engine::slur::apply_slurs(page, music, slurs);
  return voiced_music(std::move(music), instrument);
}

std::optional<std::vector<shared::score_audio::ScoreNote>> ScorePages::notes_under(
    const shared::masking_tape::MaskingTapeData& tape, std::uint32_t instrument) const {
  // A tape may run from any corner to the opposite one, so the edges are put in order: (0.6, 0.5)
  // to (0.2, 0.3) becomes left 0.2, top 0.3, right 0.6, bottom 0.5.
  const score_reader::hidden::Rectangle rect{std::min(tape.start[0], tape.end[0]), std::min(tape.start[1], tape.end[1]),
                                             std::max(tape.start[0], tape.end[0]),
                                             std::max(tape.start[1], tape.end[1])};
  // Asks with zero tolerance and without pitch edits, added notes or slurs. The reason for
  // unplayable music is dropped; the caller gets no value.
  auto music = music_under_with_tolerance(tape.page_index, rect, instrument, 0);
  if (auto* v = std::get_if<VoicedMusic>(&music)) return std::move(v->notes);
  return std::nullopt;
}

}  // namespace shared::hidden_bars
