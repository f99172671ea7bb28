#pragma once
// The patch engine: the geometry that turns edits of a printed page into score patches, the
// translation of stored patches into the fixes the reading understands (pitch edits, added notes,
// heard slurs), and the patches burnt into a PDF with the corrected reading carried inside it.
//
// Patches and readings hold page fractions (x of the width, y of the height, from the top-left
// corner); `size_pts` of a reading gives the page's size in points.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/patch_engine/flatten.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/patch_engine/note_parts.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace shared::score_patch_engine {

using score_patch::GlyphType;
using score_patch::PatchOperation;
using score_patch::RectF32;
using score_patch::ScorePatch;
using Segment = std::array<float, 4>;  // x1, y1, x2, y2
using Point = std::array<float, 2>;
using Pages = std::vector<score_reader::notation::PageNotation>;

// A slur drawn by the user, as playback hears it: its ends near the heads it joins.
struct HeardSlur {
  std::size_t page = 0;
  std::size_t staff = 0;
  std::pair<float, float> from{0, 0};
  std::pair<float, float> to{0, 0};
  bool operator==(const HeardSlur&) const = default;
};

// ---- Geometry of patches -------------------------------------------------------------------

// The pitch change of a head moved `delta` staff steps from step `s` (step 0 a C), with the key
// signature's alteration of each letter C..B and the alteration the note has; 0 when the step
// is not known.
int32_t moved_semitones(bool known, int32_t s, int32_t delta, const std::array<int8_t, 7>& key, int32_t alteration);

// Ledger lines for a head at page y: above the top line or below the bottom one, each a
// horizontal segment 0.3 staff space wider than the head on each side.
std::vector<Segment> ledgers(float y, float top, float ss, float left, float width, float ssx);

// The page's lines that the patch's white-out covers, cut to it (and a stem drawn on to a moved
// head).
std::vector<Segment> redrawn_lines(const ScorePatch& patch, const std::vector<Segment>& lines);
// Several drawn lines of one printed stroke merged into one, at their mean place.
std::vector<Segment> one_line_per_stroke(const std::vector<Segment>& segments, float tx, float ty);

// The steps a moved head stands from its printed place; a move is allowed below 15 steps.
int32_t moved_steps(const ScorePatch& p);
std::pair<bool, int32_t> next_steps(const std::vector<ScorePatch>& patches, const ScorePatch* tried, int32_t delta,
                                    Point head);
std::optional<ScorePatch> applied_move(const std::vector<ScorePatch>& patches, Point head);
std::optional<Point> moved_head_at(const std::vector<ScorePatch>& patches, uint16_t page, Point point);

// A companion patch riding with `base` (its id followed by "+" and the suffix).
std::optional<ScorePatch> rider_on(const ScorePatch& base, const std::string& suffix, PatchOperation operation,
                                   GlyphType glyph, Point origin, float ssx);

// A note the reading left out of a bar, as a patch that adds it back; none on a page past the
// u16 range.
std::optional<ScorePatch> left_out_patch(std::size_t page, std::size_t measure, uint64_t bar_number,
                                         const score_reader::notation::LeftOutNote& note, float staff_top);

// The box a glyph drawn at `origin` covers on the page.
std::optional<RectF32> glyph_box(char32_t code, Point origin, float ss, float ssx);

// ---- Edits of a printed note ---------------------------------------------------------------

using Box = std::array<float, 4>;  // x0, y0, x1, y1

// The printed object an edit is made on.
struct Pick {
  uint8_t kind = 2;  // 1 a note of the reading (`note`), 0 a head the reading left out, 2 the bar alone
  uint64_t note = 0;
  Box rect{};
  bool is_head = false;
  Point head{};
  bool hollow = false;
  std::optional<score_reader::symbols::Accidental> accidental;  // the pick is this printed sign
  uint64_t page = 0;
  uint64_t measure = 0;
  uint64_t staff = 0;
  uint64_t bar_number = 0;
  bool operator==(const Pick&) const = default;
};

namespace fix {
struct Accidental {
  GlyphType glyph;  // Sharp .. DoubleFlat
  bool operator==(const Accidental&) const = default;
};
struct NoteHead {
  GlyphType glyph;  // NoteHeadBlack, NoteHeadHalf or NoteHeadWhole
  bool operator==(const NoteHead&) const = default;
};
struct MoveSteps {
  int8_t steps = 0;  // positive up the staff
  bool operator==(const MoveSteps&) const = default;
};
struct Erase {
  bool operator==(const Erase&) const = default;
};
struct Fingering {
  uint8_t digit = 0;
  bool operator==(const Fingering&) const = default;
};
}  // namespace fix
using FixEdit = std::variant<fix::Accidental, fix::NoteHead, fix::MoveSteps, fix::Erase, fix::Fingering>;

// The alteration an accidental glyph gives (Sharp +1, Flat -1, Natural 0, DoubleSharp +2,
// DoubleFlat -2); none for another glyph.
std::optional<int32_t> alteration_of(const GlyphType& g);
// The accidental glyph of an alteration from -2 to 2.
std::optional<GlyphType> accidental_glyph(int32_t alteration);

// One edit of a picked object as a patch: what is whited out, the glyph drawn and the pitch
// change. None when the edit does not fit the pick.
std::optional<ScorePatch> patch_for(const score_reader::notation::PageNotation& page, const Pick& pick,
                                    const FixEdit& edit, const std::string& id, float aspect);
// `patch_for` with the page's lines the white-out covers drawn again and, for a moved head, its
// ledger lines.
std::optional<ScorePatch> build_patch_on(const score_reader::notation::PageNotation& page,
                                         const std::vector<Segment>& lines, const Pick& pick, const FixEdit& edit,
                                         const std::string& id, float aspect);
// A printed head given a written pitch: the head moved to the target's step (`step` on the
// frame's scale), and a sign when the bar would not give the target there. None when the bar has
// no pitch frame or the change is above two octaves.
std::optional<std::vector<ScorePatch>> written_pitch_patches(const score_reader::notation::PageNotation& page,
                                                             const std::vector<Segment>& lines, const Pick& pick,
                                                             int32_t step, uint8_t target_midi, uint8_t printed_midi,
                                                             const std::string& id, float aspect);

// The page's drawing as the erasure of a note needs it.
struct PageMarks {
  std::vector<Segment> lines;
  std::vector<score_reader::patch_engine::AccidentalMark> accidentals;
  score_reader::patch_engine::note_parts::NoteParts parts;
  std::vector<Point> erased_heads;  // heads already whited out by stored patches
};

// The heads already erased on a page by stored patches.
std::vector<Point> erased_heads(const std::vector<ScorePatch>& patches, uint16_t page);

// A printed note erased whole: its head, then its accidentals ("+sign"), fingerings ("+fing")
// and its stem, flags and beam pieces ("+part"), the lines that cross them drawn again. Empty when
// the pick is no head of a bar of the page.
std::vector<ScorePatch> build_note_erasure(const score_reader::notation::PageNotation& page, const PageMarks& marks,
                                           const Pick& pick, const std::string& id, float aspect);

// ---- Added notes and rests -----------------------------------------------------------------

// Where an added note or rest goes: its bar (page, measure, staff, number).
struct DraftBar {
  uint64_t page = 0;
  uint64_t measure = 0;
  uint64_t staff = 0;
  uint64_t bar_number = 0;
  bool operator==(const DraftBar&) const = default;
};

// A note or rest being placed, before it becomes patches.
struct NoteDraft {
  std::string id;
  std::optional<std::string> replaces;  // the stored patch it edits again
  uint64_t page = 0;
  uint64_t measure = 0;
  uint64_t staff = 0;
  uint64_t bar_number = 0;
  score_reader::Frac onset;
  float x = 0;
  int32_t step = 0;  // half staff spaces below the top line
  uint32_t value = 4;
  std::optional<int8_t> accidental;  // none: what the key and the bar put in force
  bool dotted = false;
  bool rest = false;
  bool operator==(const NoteDraft&) const = default;
};

// The (head x, onset) of the notes and rests added to a measure by the patches.
std::vector<std::pair<float, score_reader::Frac>> added_places(const std::vector<ScorePatch>& patches,
                                                               uint64_t measure);
// A new note (or rest) at a clicked point of a bar; none when the bar takes no note there.
std::optional<NoteDraft> place_note(const score_reader::notation::PageNotation& page, const DraftBar& bar,
                                    uint32_t value, bool dotted, const std::vector<ScorePatch>& patches,
                                    const std::string& id, float aspect, float x, float y);
std::optional<NoteDraft> place_rest(const score_reader::notation::PageNotation& page, const DraftBar& bar,
                                    uint32_t value, bool dotted, const std::vector<ScorePatch>& patches,
                                    const std::string& id, float aspect, float x, float y);
// The draft of a stored added note or rest, to edit it again.
std::optional<NoteDraft> draft_of(const score_reader::notation::PageNotation& page,
                                  const std::vector<ScorePatch>& patches, const ScorePatch& patch,
                                  const std::string& new_id);
// The patches that draw and mean a draft: the head (with its stem and ledgers), then its flag,
// dot and sign.
std::optional<std::vector<ScorePatch>> build_added_note(const score_reader::notation::PageNotation& page,
                                                        const NoteDraft& draft, float aspect);

namespace slur {

// Where a slur sits: the page, the bar's index in the page's reading, the staff and the bar number.
struct SlurBar {
  std::size_t page = 0;
  std::size_t measure = 0;
  std::size_t staff = 0;
  uint64_t bar_number = 0;
};

// A slur between two heads of one staff drawn as a crescent of two arcs clearing the heads
// between its ends; `page` is the page's reading in fractions. None when the heads are less
// than a staff space apart or the staff is not on the page.
std::optional<ScorePatch> build_slur(const score_reader::notation::PageNotation& page, const SlurBar& bar, bool above,
                                     const std::string& id, float aspect, Point a, Point b);

// The heard slurs of a score's patches.
std::vector<HeardSlur> page_slurs(const Pages& pages, const std::vector<ScorePatch>& patches);

// The page's slurs applied to the notes it plays, in list order: a slur joining two equal pitches
// end to end is heard as a tie (one note), any other marks its notes slurred in and out.
void apply_slurs(std::size_t page_index, score_reader::hidden::HiddenMusic& music, const std::vector<HeardSlur>& slurs);

}  // namespace slur

// ---- Patches as reading fixes --------------------------------------------------------------

std::vector<score_reader::musicxml::AddedNote> added_notes(const Pages& pages, const std::vector<ScorePatch>& patches);
std::vector<score_reader::musicxml::PitchEdit> pitch_edits(const Pages& pages, const std::vector<ScorePatch>& patches);
// Both lists, as the export takes them.
score_reader::musicxml::ManualEdits page_fixes(const Pages& pages, const std::vector<ScorePatch>& patches);

// A bar the fixes change: the music they leave it, with the heads the pitch edits moved standing
// where they were moved to and its written steps read again from where its heads now stand.
struct FixedBar {
  std::size_t page = 0, measure = 0;
  score_reader::notation::MeasureMusic music;
  // Each head moved: its x, its new y, and the printed position the edit addressed.
  std::vector<std::array<float, 4>> pitch_moves;
};
// Every bar whose music as the edits leave it differs from its reading, in page and bar order.
std::vector<FixedBar> fixed_bars(const Pages& pages, const score_reader::musicxml::ManualEdits& edits);

// The reading with the patches' fixes applied bar by bar, as the transposition fixes it; a bar the
// reader refused stays exactly as it was read.
Pages fixed_reading(const Pages& pages, const std::vector<ScorePatch>& patches);

// ---- Patches into PDF pages ----------------------------------------------------------------

// The drawing of one patch.
score_reader::patch_engine::flatten::PdfPatch pdf_patch(const ScorePatch& patch);

// The patches burnt into a copy of the PDF, carrying the corrected reading when the PDF carried
// one; patches that only change a length draw nothing, and patches on pages the file does not
// have are skipped.
base::Result<std::vector<uint8_t>> flatten_patches(std::span<const uint8_t> pdf,
                                                   const std::vector<ScorePatch>& patches);

}  // namespace shared::score_patch_engine
