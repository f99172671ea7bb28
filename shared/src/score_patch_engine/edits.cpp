// Edits of printed notes as patches, the erasure of a whole printed note, and added notes and
// rests drawn from their heads, stems, flags, dots and signs.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "score_reader/src/patch_engine/glyph.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace shared::score_patch_engine {

namespace pe = score_reader::patch_engine;
namespace nt = score_reader::notation;
namespace glyph = score_reader::patch_engine::glyph;
using score_reader::Frac;
using nt::PageNotation;

namespace {

// Prefers the reading held in m.music and falls back to the partial one; null when there is
// neither, so callers test the result. The partial pointer aims into the measure itself and lasts
// no longer than it does.
const nt::MeasureMusic* music_of(const nt::Measure& m) {
  if (const auto* r = nt::reading_of(m.music)) return r;
  return m.partial ? &*m.partial : nullptr;
}

// Saturates rather than wraps, so an offset of 200 is stored as 127.
int8_t clamp_i8(int64_t v) { return static_cast<int8_t>(std::clamp<int64_t>(v, -128, 127)); }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t step_round(double v) { return static_cast<int32_t>(std::lround(v)); }

// The staff of a pick, and its space; none when the pick's places are not on the page.
struct PickStaff {
  // Points into page.staves, so the page must outlive this value.
  const nt::Staff* staff = nullptr;
  // One staff space as a height (ss) and the same length as a width (ssx); the two axes have
  // different scales, related by the aspect.
  float ss = 0, ssx = 0;
};
// The helpers below index page.measures with the pick's measure unchecked, so this must succeed
// before they run. The page limit keeps the later cast to 16 bits lossless, and the negated aspect
// test turns away NaN as well as zero and negative values.
std::optional<PickStaff> staff_of_pick(const PageNotation& page, const Pick& pick, float aspect) {
  if (pick.staff >= page.staves.size() || pick.measure >= page.measures.size() || pick.page >= 65536 ||
      pick.kind == 2 || !(aspect > 0))
    return std::nullopt;
  const nt::Staff& s = page.staves[pick.staff];
  // Five lines enclose four spaces: a staff from 0.20 to 0.24 has ss 0.01, and with an aspect of
  // 0.5 ssx is 0.02.
  const float ss = (s.bottom - s.top) / 4;
  return PickStaff{&s, ss, ss / aspect};
}

// Fills what the patches of one pick share. The operation and glyph stay at the first alternative
// of their variants until the caller sets them, and head_center stays empty unless the pick is a
// head.
ScorePatch base_patch(const Pick& pick, const PickStaff& st, const std::string& id) {
  ScorePatch p;
  p.patch_id = id;
  p.page_index = static_cast<uint16_t>(pick.page);
  p.measure_index = pick.measure;
  p.bar_number = pick.bar_number;
  p.staff_space = st.ss;
  p.staff_top = st.staff->top;
  if (pick.is_head) p.head_center = pick.head;
  return p;
}

// A Box holds left, top, right, bottom, while RectF32 holds a corner and a size.
RectF32 rect_of(const Box& b) { return RectF32{b[0], b[1], b[2] - b[0], b[3] - b[1]}; }
// The margin is added on each side, hence twice to the width and height.
RectF32 grown(const RectF32& r, float dx, float dy) {
  return RectF32{r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy};
}

// The read note of a pick: its step and alteration, when the bar was read and has a frame.
struct NoteStep {
  // A diatonic step, seven to the octave, rising with pitch; the alteration beside it is in
  // semitones.
  int32_t step = 0;
  int32_t alteration = 0;
};
// Only picks of kind 1 are looked up in the notes. The list of written steps is checked apart from
// the notes because it may be shorter; the alteration is worked out from the note's MIDI pitch at
// that step.
std::optional<NoteStep> read_step(const PageNotation& page, const Pick& pick) {
  if (pick.kind != 1) return std::nullopt;
  const nt::MeasureMusic* r = music_of(page.measures[pick.measure]);
  if (!r || pick.note >= r->notes.size()) return std::nullopt;
  if (pick.note < r->written.steps.size()) {
    const int32_t s = r->written.steps[pick.note];
    return NoteStep{s, pe::current_alter(s, r->notes[pick.note].midi)};
  }
  return std::nullopt;
}

// Needs no written step, so it can give a length where read_step gives nothing.
std::optional<Frac> read_length(const PageNotation& page, const Pick& pick) {
  if (pick.kind != 1) return std::nullopt;
  const nt::MeasureMusic* r = music_of(page.measures[pick.measure]);
  if (!r || pick.note >= r->notes.size()) return std::nullopt;
  return r->notes[pick.note].dur;
}

// A value here proves that smufl has a code point for the glyph, which is why callers then
// dereference smufl without a test.
std::optional<glyph::Bounds> bounds_of(const GlyphType& g) {
  const auto code = score_patch::smufl(g);
  if (!code) return std::nullopt;
  return glyph::glyph_bounds(*code);
}

// The glyph of a printed accidental (the two lists name the signs in the same order).
GlyphType sign_glyph(score_reader::symbols::Accidental a) {
  using score_reader::symbols::Accidental;
  switch (a) {
    case Accidental::Sharp: return score_patch::Sharp{};
    case Accidental::Flat: return score_patch::Flat{};
    case Accidental::Natural: return score_patch::Natural{};
    case Accidental::DoubleSharp: return score_patch::DoubleSharp{};
    case Accidental::DoubleFlat: return score_patch::DoubleFlat{};
  }
  // Reached only by a value that no case names.
  return score_patch::Natural{};
}

// Tests each axis by itself, not the distance, so the tolerance is a square around the point.
bool near_both(Point a, Point b, float tol) { return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol; }

}  // namespace

std::optional<int32_t> alteration_of(const GlyphType& g) {
  // Follows the order of the first five alternatives of GlyphType, so index 3, DoubleSharp, gives
  // 2. Changing that order without this table would give wrong pitches.
  static constexpr int32_t kAlter[5] = {1, -1, 0, 2, -2};
  if (g.index() > 4) return std::nullopt;
  return kAlter[g.index()];
}

// The inverse of alteration_of, with none outside -2 to 2; callers that dereference the result
// check that range first.
std::optional<GlyphType> accidental_glyph(int32_t a) {
  switch (a) {
    case -2: return score_patch::DoubleFlat{};
    case -1: return score_patch::Flat{};
    case 0: return score_patch::Natural{};
    case 1: return score_patch::Sharp{};
    case 2: return score_patch::DoubleSharp{};
    default: return std::nullopt;
  }
}

// Makes the single patch of an edit, with its redraw lines still empty; build_patch_on adds those.
// An edit that matches none of the tests below ends in the erase code, so a new kind of edit needs
// its own branch before it.
std::optional<ScorePatch> patch_for(const PageNotation& page, const Pick& pick, const FixEdit& edit,
                                    const std::string& id, float aspect) {
  const auto st = staff_of_pick(page, pick, aspect);
  if (!st) return std::nullopt;
  const float ss = st->ss, ssx = st->ssx;
  ScorePatch p = base_patch(pick, *st, id);
  const RectF32 rect = rect_of(pick.rect);
  // Set when the pick is a printed sign rather than a note; head edits refuse such a pick, and
  // accidental and erase edits treat it differently.
  const std::optional<GlyphType> printed = pick.accidental ? std::optional<GlyphType>(sign_glyph(*pick.accidental))
                                                           : std::nullopt;

  if (const auto* f = std::get_if<fix::Fingering>(&edit)) {
    if (f->digit > 9) return std::nullopt;
    const GlyphType g = score_patch::FingeringDigit{f->digit};
    const auto b = bounds_of(g);
    if (!b) return std::nullopt;
    const float cx = (pick.rect[0] + pick.rect[2]) / 2;
    // Centres the digit's ink over the pick by subtracting the middle of its bounds. Font heights
    // grow upward and page heights downward, so adding the lower bound puts the bottom of the ink
    // 0.3 of a space above the pick.
    const Point origin{cx - ssx * (b->min.first + b->max.first) / 2, pick.rect[1] - 0.3f * ss + b->min.second * ss};
    p.bounding_box = *glyph_box(*score_patch::smufl(g), origin, ss, ssx);
    p.glyph_origin = origin;
    p.operation = score_patch::InsertFingering{};
    p.glyph_type = g;
    return p;
  }
  if (const auto* a = std::get_if<fix::Accidental>(&edit)) {
    const auto alter = alteration_of(a->glyph);
    const auto b = bounds_of(a->glyph);
    if (!alter || !b) return std::nullopt;
    p.operation = score_patch::ReplaceAccidental{};
    p.glyph_type = a->glyph;
    // With no printed sign there is nothing to cover, so no mask is set, and the new sign's ink
    // ends 0.2 of a space left of the pick. The offset counts from the alteration already read: a
    // sharp on a note read as flat gives 1 - (-1) = 2. An unread note counts as unaltered.
    if (!printed) {
      if (!pick.is_head) return std::nullopt;
      const Point origin{pick.rect[0] - 0.2f * ssx - b->max.first * ssx, pick.head[1]};
      p.glyph_origin = origin;
      p.bounding_box = *glyph_box(*score_patch::smufl(a->glyph), origin, ss, ssx);
      const auto note = read_step(page, pick);
      p.pitch_offset_semitones = clamp_i8(note ? *alter - note->alteration : *alter);
      return p;
    }
    // Without a head to align with, the new sign's ink rests on the bottom edge of the old one.
    const float oy = pick.is_head ? pick.head[1] : pick.rect[3] + b->min.second * ss;
    p.glyph_origin = {pick.rect[0], oy};
    p.bounding_box = rect;
    p.mask = rect;
    // Relative to the printed sign: a natural in place of a sharp gives 0 - 1 = -1.
    p.pitch_offset_semitones = clamp_i8(*alter - *alteration_of(*printed));
    return p;
  }
  if (const auto* h = std::get_if<fix::NoteHead>(&edit)) {
    const bool head_glyph = std::holds_alternative<score_patch::NoteHeadBlack>(h->glyph) ||
                            std::holds_alternative<score_patch::NoteHeadHalf>(h->glyph) ||
                            std::holds_alternative<score_patch::NoteHeadWhole>(h->glyph);
    if (printed || !head_glyph || !pick.is_head) return std::nullopt;
    const auto b = bounds_of(h->glyph);
    if (!b) return std::nullopt;
    const RectF32 head = rect_of(pe::head_rect(pick.head[0], pick.head[1], ss, aspect));
    p.glyph_origin = {pick.head[0] - ssx * (b->min.first + b->max.first) / 2, pick.head[1]};
    p.bounding_box = head;
    // The mask is wider than the head's box so that ink at the edge of the old head is covered
    // too. The pitch offset stays 0, since only the head's shape changes.
    p.mask = grown(head, 0.2f * ssx, 0.2f * ss);
    p.operation = score_patch::ReplaceNotehead{};
    p.glyph_type = h->glyph;
    return p;
  }
  if (const auto* mv = std::get_if<fix::MoveSteps>(&edit)) {
    if (printed || !pick.is_head) return std::nullopt;
    const auto len = read_length(page, pick);
    // A read length decides the head's look, hollow from a half note up; the pick's own look
    // counts only when no length was read.
    const bool half = len ? Frac::compare(*len, Frac{1, 2}) >= 0 : pick.hollow;
    const GlyphType g = half ? GlyphType{score_patch::NoteHeadHalf{}} : GlyphType{score_patch::NoteHeadBlack{}};
    const auto b = bounds_of(g);
    if (!b) return std::nullopt;
    // The step and alteration the head stands for: a left-out note at the head, else the read note.
    std::optional<NoteStep> from;
    const nt::Measure& m = page.measures[pick.measure];
    const auto frame = pe::pitch_frame(page, pick.measure);
    for (const auto& lo : m.left_out_notes)
      if (frame && std::fabs(lo.head.first - pick.head[0]) <= 0.001f && std::fabs(lo.head.second - pick.head[1]) <= 0.001f) {
        // Half spaces below the top line, taken from the top line's step: with the top at 0.20, ss
        // 0.01 and the head at 0.215, the note lies 3 steps under it.
        const int32_t s = frame->top - step_round((pick.head[1] - st->staff->top) / (ss / 2));
        from = NoteStep{s, pe::current_alter(s, lo.midi)};
        break;
      }
    if (!from) from = read_step(page, pick);
    // Without a frame the key counts as having no alterations.
    const std::array<int8_t, 7> key = frame ? frame->key : std::array<int8_t, 7>{};
    const int32_t h = moved_semitones(from.has_value(), from ? from->step : 0, mv->steps, key,
                                      from ? from->alteration : 0);
    // Moves of more than two octaves of sounding pitch are refused.
    if (std::abs(h) > 24) return std::nullopt;
    const RectF32 head = rect_of(pe::head_rect(pick.head[0], pick.head[1], ss, aspect));
    // Positive steps go up while page y grows downward, so they are subtracted; 2 steps are one
    // staff space. The box and mask below stay at the old head, which is what has to be covered.
    p.glyph_origin = {pick.head[0] - ssx * (b->min.first + b->max.first) / 2, pick.head[1] - float(mv->steps) * ss / 2};
    p.bounding_box = head;
    p.mask = grown(head, 0.2f * ssx, 0.2f * ss);
    p.operation = score_patch::ReplaceNotehead{};
    p.glyph_type = g;
    p.pitch_offset_semitones = clamp_i8(h);
    return p;
  }
  // Erase.
  p.operation = score_patch::WhiteoutErase{};
  p.glyph_origin = {pick.rect[0], pick.rect[1]};
  p.bounding_box = rect;
  // The glyph names what is erased. NoteHeadBlack stands for a hollow head too, and erased_heads
  // relies on a head glyph to tell erased notes from erased signs.
  if (!printed) {
    p.mask = grown(rect, 0.2f * ssx, 0.2f * ss);
    p.glyph_type = score_patch::NoteHeadBlack{};
    return p;
  }
  if (!bounds_of(*printed)) return std::nullopt;
  p.mask = rect;
  p.glyph_type = *printed;
  // Without its sign the note falls back to the key's alteration of its letter.
  int32_t key_alter = 0;
  if (const auto note = read_step(page, pick))
    if (const auto frame = pe::pitch_frame(page, pick.measure)) {
      // The remainder of a negative number is negative in C++, so 7 is added before the second
      // one: step -1 becomes letter 6.
      const int32_t letter = ((note->step % 7) + 7) % 7;
      key_alter = frame->key[static_cast<std::size_t>(letter)];
    }
  // Erasing a natural on a letter that the key sharpens gives 1 - 0 = 1. If the note or frame is
  // unknown, the key's alteration counts as 0.
  p.pitch_offset_semitones = clamp_i8(key_alter - *alteration_of(*printed));
  return p;
}

// Completes patch_for's patch with the lines to draw again. The lines passed in need not be all
// those of the page: build_note_erasure passes the ones that remain without the note.
std::optional<ScorePatch> build_patch_on(const PageNotation& page, const std::vector<Segment>& lines, const Pick& pick,
                                         const FixEdit& edit, const std::string& id, float aspect) {
  auto p = patch_for(page, pick, edit, id, aspect);
  if (!p) return p;
  const float ss = p->staff_space, ssx = ss / aspect;
  p->redraw = one_line_per_stroke(redrawn_lines(*p, lines), ssx, ss);
  // A head that changes height may need ledger lines at its new place, while one that merely
  // changes shape does not. They are computed from glyph_origin, the new height, not from
  // head_center, which keeps the old one.
  if (std::holds_alternative<score_patch::ReplaceNotehead>(p->operation) && ss > 0 && p->head_center &&
      moved_steps(*p) != 0) {
    auto l = ledgers(p->glyph_origin[1], p->staff_top, ss, p->bounding_box.x, p->bounding_box.width, ssx);
    p->redraw.insert(p->redraw.end(), l.begin(), l.end());
  }
  return p;
}

// Moves a head to a given step and pitch, and adds a sign where the bar's alterations would not
// give that pitch. The move comes first in the result, the sign second.
std::optional<std::vector<ScorePatch>> written_pitch_patches(const PageNotation& page, const std::vector<Segment>& lines,
                                                             const Pick& pick, int32_t step, uint8_t target_midi,
                                                             uint8_t printed_midi, const std::string& id, float aspect) {
  const auto st = staff_of_pick(page, pick, aspect);
  if (!st || !pick.is_head) return std::nullopt;
  const auto frame = pe::pitch_frame(page, pick.measure);
  if (!frame) return std::nullopt;
  const int32_t d = int32_t(target_midi) - int32_t(printed_midi);
  if (std::abs(d) > 24) return std::nullopt;
  const int32_t o = frame->shift;
  // Floors the division, since C++ rounds toward zero: a shift of -1 gives -1, and -13 gives -2.
  // Each whole octave of shift then moves the target by 7 steps.
  const int32_t floor12 = o >= 0 ? o / 12 : -((-o + 11) / 12);
  const int32_t target_step = step - 7 * floor12;
  // The target less the head's present step, which is frame->top less its half spaces below the
  // top line. A head 4 half spaces down with a target 2 below the top step moves 4 - 2 = 2 up. The
  // sum stays 64 bits wide until its range is checked for the int8_t cast.
  const int64_t steps =
      int64_t(step_round((pick.head[1] - st->staff->top) / (st->ss / 2))) - frame->top + target_step;
  if (steps < -128 || steps > 127) return std::nullopt;
  auto first = build_patch_on(page, lines, pick, fix::MoveSteps{static_cast<int8_t>(steps)}, id, aspect);
  if (!first) return std::nullopt;
  // Replaces the offset that patch_for derived from the read note with the difference of the two
  // pitches given by the caller.
  first->pitch_offset_semitones = clamp_i8(d);
  std::vector<ScorePatch> out{*first};
  const int32_t in_force = pe::alter_in_bar(page.measures[pick.measure], *frame, target_step, pick.head[0]);
  const int32_t plain = frame->plain(target_step);
  const int32_t need = int32_t(target_midi) - plain;
  // With a plain pitch of 65 and a target of 66, a sharp is added unless one is already in force.
  // The range test also guarantees that accidental_glyph has a value.
  if (in_force + plain != target_midi && need >= -2 && need <= 2) {
    const GlyphType g = *accidental_glyph(need);
    const auto b = bounds_of(g);
    // A sign that cannot be measured fails the whole call, so a move is not returned without the
    // sign it needs.
    if (!b) return std::nullopt;
    ScorePatch sign = base_patch(pick, *st, id + "+sign");
    // The companion has no head and keeps an offset of 0, so the pitch change is counted once, on
    // the move.
    sign.head_center.reset();
    sign.operation = score_patch::ReplaceAccidental{};
    sign.glyph_type = g;
    sign.glyph_origin = {pick.rect[0] - 0.2f * st->ssx - b->max.first * st->ssx, first->glyph_origin[1]};
    sign.bounding_box = *glyph_box(*score_patch::smufl(g), sign.glyph_origin, st->ss, st->ssx);
    out.push_back(std::move(sign));
  }
  return out;
}

// Both tests matter: build_note_erasure leaves head_center set on its erased signs, which the
// glyph test drops, while its fingering and part patches carry no head_center.
std::vector<Point> erased_heads(const std::vector<ScorePatch>& patches, uint16_t page) {
  std::vector<Point> out;
  for (const ScorePatch& p : patches)
    if (p.page_index == page && p.head_center && std::holds_alternative<score_patch::WhiteoutErase>(p.operation) &&
        (std::holds_alternative<score_patch::NoteHeadBlack>(p.glyph_type) ||
         std::holds_alternative<score_patch::NoteHeadHalf>(p.glyph_type) ||
         std::holds_alternative<score_patch::NoteHeadWhole>(p.glyph_type)))
      out.push_back(*p.head_center);
  return out;
}

// Erases a head with the sign, fingerings and other marks that belong to it. The head's patch
// comes first and the companions follow, their ids built from its id; the result is empty if the
// pick is a sign, is not a head, or the head's patch cannot be made.
std::vector<ScorePatch> build_note_erasure(const PageNotation& page, const PageMarks& marks, const Pick& pick,
                                           const std::string& id, float aspect) {
  const auto st = staff_of_pick(page, pick, aspect);
  if (!st || pick.accidental || !pick.is_head) return {};
  const float ss = st->ss, ssx = st->ssx;
  const nt::Measure& bar = page.measures[pick.measure];

  // Every head of the page's bars with the page's own marks, so that a stem shared with another
  // head stays.
  auto parts = marks.parts;
  std::vector<std::pair<float, float>> bar_heads;
  for (const nt::Measure& m : page.measures)
    if (const auto* r = music_of(m)) {
      parts.heads.insert(parts.heads.end(), r->heads.begin(), r->heads.end());
      if (&m == &bar) bar_heads.insert(bar_heads.end(), r->heads.begin(), r->heads.end());
    }
  // Heads erased by other patches, passed on so that parts_of_note knows they are going as well;
  // the picked head itself is left out.
  std::vector<pe::note_parts::Point> moving;
  for (const Point& e : marks.erased_heads)
    if (!near_both(e, pick.head, 1e-4f)) moving.emplace_back(e[0], e[1]);
  pe::note_parts::NoteSpec spec{pick.head[0], pick.head[1], bar.x0, bar.x1, st->staff->top, st->staff->bottom,
                                ss, aspect};
  const auto own = pe::note_parts::parts_of_note(parts, marks.lines, spec, moving);
  // These segments take the place of marks.lines in every redraw below.
  const std::vector<Segment>& keep = own.segments;

  auto main = build_patch_on(page, keep, pick, fix::Erase{}, id, aspect);
  if (!main) return {};
  std::vector<ScorePatch> out{*main};
  auto redraw_of = [&](const ScorePatch& p) { return one_line_per_stroke(redrawn_lines(p, keep), ssx, ss); };

  // A sign belongs to the leftmost head of the bar that lies less than half a space from it in
  // height and between its left edge and 3 spaces past its right edge. It is erased only if that
  // head is the picked one.
  for (std::size_t k = 0; k < marks.accidentals.size(); ++k) {
    const auto& a = marks.accidentals[k];
    const float cx = (a.rect[0] + a.rect[2]) / 2, cy = (a.rect[1] + a.rect[3]) / 2;
    if (a.staff != pick.staff || cx < bar.x0 || cx > bar.x1) continue;
    const std::pair<float, float>* owner = nullptr;
    for (const auto& h : bar_heads)
      if (std::fabs(h.second - cy) < 0.5f * ss && h.first > a.rect[0] && h.first < a.rect[2] + 3 * ssx &&
          (!owner || h.first < owner->first))
        owner = &h;
    if (!owner || !near_both({owner->first, owner->second}, pick.head, 1e-4f)) continue;
    // Turning the copy into a pick of the sign makes patch_for take its printed-sign path, while
    // the note index kept from the pick lets it find the key's alteration.
    Pick on = pick;
    on.rect = a.rect;
    on.accidental = a.kind;
    auto sign = patch_for(page, on, fix::Erase{}, id + "+sign" + std::to_string(k), aspect);
    if (!sign) continue;
    // patch_for masks just the sign's rectangle; the margin is added before the redraw is computed
    // so that the redraw works from the final mask.
    sign->mask = grown(rect_of(a.rect), 0.2f * ssx, 0.2f * ss);
    sign->redraw = redraw_of(*sign);
    out.push_back(std::move(*sign));
  }

  // Heads from all bars of the staff, since a fingering near a barline may be closer to a head in
  // the next bar.
  std::vector<std::pair<float, float>> staff_heads;
  for (const nt::Measure& m : page.measures)
    if (m.staff == pick.staff)
      if (const auto* r = music_of(m)) staff_heads.insert(staff_heads.end(), r->heads.begin(), r->heads.end());
  // Scaling x by the aspect brings both axes to the same unit, so the limit below can be given in
  // staff spaces.
  auto dist = [&](float x, float y, std::pair<float, float> h) {
    return std::hypot((x - h.first) * aspect, y - h.second);
  };
  std::size_t n = 0;
  for (const auto& f : page.fingerings.fingerings) {
    const float cx = (f.rect.left + f.rect.right) / 2, cy = (f.rect.top + f.rect.bottom) / 2;
    const float mine = dist(cx, cy, {pick.head[0], pick.head[1]});
    if (!(mine <= 3.5f * ss)) continue;
    const std::pair<float, float>* nearest = nullptr;
    for (const auto& h : staff_heads)
      if (!nearest || dist(cx, cy, h) < dist(cx, cy, *nearest)) nearest = &h;
    // When no heads were read on the staff, the distance limit alone decides.
    if (nearest && !near_both({nearest->first, nearest->second}, pick.head, 1e-4f)) continue;
    std::string t = f.text;
    // "+3" is read as 3. Text that is empty, not all digits or longer than three characters gives
    // 0, as does a number over 255; "12" is later capped at 9. The length limit also keeps stoul
    // from throwing on a huge number.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    unsigned digit = 0;
    if (!t.empty() && t.size() <= 3 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      digit = static_cast<unsigned>(std::stoul(t));
      if (digit > 255) digit = 0;
    }
    // Copying the main patch keeps its erase operation, staff and bar. Clearing head_center keeps
    // the copy from counting as a second erased head.
    ScorePatch g = *main;
    g.patch_id = id + "+fing" + std::to_string(n++);
    g.bounding_box = RectF32{f.rect.left, f.rect.top, f.rect.right - f.rect.left, f.rect.bottom - f.rect.top};
    g.glyph_origin = {f.rect.left, f.rect.top};
    g.head_center.reset();
    g.mask = g.bounding_box;
    g.glyph_type = score_patch::FingeringDigit{static_cast<uint8_t>(std::min(digit, 9u))};
    g.redraw = redraw_of(g);
    out.push_back(std::move(g));
  }

  for (std::size_t k = 0; k < own.rects.size(); ++k) {
    const auto& r = own.rects[k];
    ScorePatch g = *main;
    g.patch_id = id + "+part" + std::to_string(k);
    g.bounding_box = rect_of(r);
    g.glyph_origin = {r[0], r[1]};
    g.head_center.reset();
    g.mask = g.bounding_box;
    g.pitch_offset_semitones = 0;
    g.redraw = redraw_of(g);
    out.push_back(std::move(g));
  }
  return out;
}

// Pairs the x of each note or rest added to the bar with its onset, so that onset_at can take
// earlier additions into account. A patch without a measure does not match, and a denominator of 0
// is raised to 1.
std::vector<std::pair<float, Frac>> added_places(const std::vector<ScorePatch>& patches, uint64_t measure) {
  std::vector<std::pair<float, Frac>> out;
  for (const ScorePatch& p : patches) {
    if (p.measure_index != measure || !p.head_center) continue;
    if (const auto* n = std::get_if<score_patch::InsertNote>(&p.operation))
      out.emplace_back((*p.head_center)[0], Frac::make(n->onset.first, std::max(n->onset.second, 1u)));
    else if (const auto* r = std::get_if<score_patch::InsertRest>(&p.operation))
      out.emplace_back((*p.head_center)[0], Frac::make(r->onset.first, std::max(r->onset.second, 1u)));
  }
  return out;
}

std::optional<NoteDraft> place_note(const PageNotation& page, const DraftBar& bar, uint32_t value, bool dotted,
                                    const std::vector<ScorePatch>& patches, const std::string& id, float aspect,
                                    float x, float y) {
  if (bar.staff >= page.staves.size()) return std::nullopt;
  const nt::Staff& s = page.staves[bar.staff];
  const float ss = (s.bottom - s.top) / 4;
  if (!(ss > 0)) return std::nullopt;
  // Half spaces below the top line, from 12 above it to 12 below the bottom line, which is step 8.
  const int32_t step = std::clamp(step_round((y - s.top) / (ss / 2)), -12, 20);
  const uint32_t v = std::max(value, 1u);
  // A dot adds half the length: for value 4 the plain length is 1/4 and the sounding one 3/8.
  const Frac plain = Frac::make(1, v), sounding = dotted ? Frac::make(3, 2 * v) : plain;
  const auto at = pe::onset_at(page, bar.measure, plain, sounding, added_places(patches, bar.measure), x, aspect);
  if (!at) return std::nullopt;
  NoteDraft d;
  d.id = id;
  d.page = bar.page;
  d.measure = bar.measure;
  d.staff = bar.staff;
  d.bar_number = bar.bar_number;
  d.onset = at->first;
  // The draft takes the x that onset_at returns, not the one passed in.
  d.x = at->second;
  d.step = step;
  d.value = value;
  d.dotted = dotted;
  return d;
}

std::optional<NoteDraft> place_rest(const PageNotation& page, const DraftBar& bar, uint32_t value, bool dotted,
                                    const std::vector<ScorePatch>& patches, const std::string& id, float aspect,
                                    float x, float y) {
  auto d = place_note(page, bar, value, dotted, patches, id, aspect, x, y);
  if (!d) return d;
  // Even steps are staff lines, so the rest lands on a line: step 3 becomes 2 * 2 = 4.
  d->step = 2 * step_round(double(d->step) / 2);
  d->rest = true;
  return d;
}

// Turns an added note or rest back into a draft that build_added_note can build again. The draft
// gets a new id and names the old patch in replaces; other patches give none.
std::optional<NoteDraft> draft_of(const PageNotation& page, const std::vector<ScorePatch>& patches,
                                  const ScorePatch& patch, const std::string& new_id) {
  const auto* note = std::get_if<score_patch::InsertNote>(&patch.operation);
  const auto* rest = std::get_if<score_patch::InsertRest>(&patch.operation);
  if ((!note && !rest) || !patch.measure_index || *patch.measure_index >= page.measures.size() || !patch.head_center)
    return std::nullopt;
  NoteDraft d;
  d.id = new_id;
  d.replaces = patch.patch_id;
  d.page = patch.page_index;
  d.measure = *patch.measure_index;
  d.staff = page.measures[d.measure].staff;
  d.bar_number = patch.bar_number;
  const auto onset = note ? note->onset : rest->onset;
  const auto dur = note ? note->dur : rest->dur;
  d.onset = Frac::make(onset.first, std::max(onset.second, 1u));
  d.x = (*patch.head_center)[0];
  // Undoes y = top + ss * step / 2 from build_added_note; step 0 when the staff space is unknown.
  d.step = patch.staff_space > 0 ? step_round(((*patch.head_center)[1] - patch.staff_top) / (patch.staff_space / 2)) : 0;
  // Dotted lengths are built as 3/(2v), so a numerator of 3 marks the dot: 3/8 gives value 4,
  // dotted.
  d.dotted = dur.first == 3;
  d.value = d.dotted ? dur.second / 2 : dur.second;
  d.rest = rest != nullptr;
  // The sign is found by its id, not its place. Without one the accidental stays unset and the
  // note takes the alteration in force when it is built again.
  const std::string sign_id = patch.patch_id + "+sign";
  for (const ScorePatch& p : patches)
    if (p.patch_id == sign_id) {
      if (const auto a = alteration_of(p.glyph_type)) d.accidental = static_cast<int8_t>(*a);
      break;
    }
  return d;
}

// Returns the note or rest first, then its flag, dot and sign as companions. A rest is finished
// before any pitch is worked out, so it needs no pitch frame.
std::optional<std::vector<ScorePatch>> build_added_note(const PageNotation& page, const NoteDraft& draft,
                                                        float aspect) {
  if (draft.staff >= page.staves.size() || draft.page >= 65536 || !(aspect > 0)) return std::nullopt;
  const nt::Staff& staff = page.staves[draft.staff];
  const float top = staff.top, ss = (staff.bottom - staff.top) / 4, ssx = ss / aspect;
  const uint32_t v = std::max(draft.value, 1u);
  const Frac length = draft.dotted ? Frac::make(3, 2 * v) : Frac::make(1, v);
  const float y = top + ss * float(draft.step) / 2;

  ScorePatch base;
  base.patch_id = draft.id;
  base.page_index = static_cast<uint16_t>(draft.page);
  base.measure_index = draft.measure;
  base.bar_number = draft.bar_number;
  base.staff_space = ss;
  base.staff_top = top;
  base.head_center = Point{draft.x, y};

  auto dot_of = [&](const ScorePatch& b, float right) {
    // Odd steps lie in a space and keep the dot level; on a line the dot moves up half a space so
    // the line does not run through it. Comparing with 0 also works for negative steps above the
    // staff.
    const float dy = (draft.step % 2 != 0) ? y : y - ss / 2;
    return rider_on(b, "dot", score_patch::InsertFingering{}, score_patch::AugmentationDot{},
                    Point{right + 0.35f * ssx, dy}, ssx);
  };

  if (draft.rest) {
    static constexpr char32_t kRest[7] = {0xE4E3, 0xE4E4, 0xE4E5, 0xE4E6, 0xE4E7, 0xE4E8, 0xE4E9};
    // Lets through only powers of two from 1 to 64, so the count of trailing zeros stays within
    // the table: 1 gives index 0 and 64 gives 6.
    if (draft.value == 0 || draft.value > 64 || (draft.value & (draft.value - 1)) != 0) return std::nullopt;
    const auto code = kRest[std::countr_zero(draft.value)];
    const auto b = glyph::glyph_bounds(code);
    if (!b) return std::nullopt;
    base.glyph_origin = {draft.x - ssx * (b->min.first + b->max.first) / 2, y};
    base.bounding_box = *glyph_box(code, base.glyph_origin, ss, ssx);
    base.operation = score_patch::InsertRest{{draft.onset.num, draft.onset.den}, {length.num, length.den}};
    base.glyph_type = score_patch::Rest{static_cast<uint8_t>(draft.value)};
    std::vector<ScorePatch> out{base};
    if (draft.dotted)
      if (auto dot = dot_of(base, base.bounding_box.x + base.bounding_box.width)) out.push_back(std::move(*dot));
    return out;
  }

  if (draft.measure >= page.measures.size()) return std::nullopt;
  const auto frame = pe::pitch_frame(page, draft.measure);
  if (!frame) return std::nullopt;
  // The draft's step grows downward from the top line, while the pitch step grows upward.
  const int32_t s = frame->top - draft.step;
  const int32_t in_force = pe::alter_in_bar(page.measures[draft.measure], *frame, s, draft.x);
  // A chosen accidental overrides the one in force: with a plain pitch of 65, a chosen 1 gives 66.
  const int32_t used = draft.accidental ? *draft.accidental : in_force;
  const int32_t midi = used + frame->plain(s);
  if (midi < 0 || midi > 127) return std::nullopt;
  const GlyphType head = draft.value == 1   ? GlyphType{score_patch::NoteHeadWhole{}}
                         : draft.value == 2 ? GlyphType{score_patch::NoteHeadHalf{}}
                                            : GlyphType{score_patch::NoteHeadBlack{}};
  const auto b = bounds_of(head);
  if (!b) return std::nullopt;
  const Point origin{draft.x - ssx * (b->min.first + b->max.first) / 2, y};
  const float left = origin[0] + b->min.first * ssx, right = origin[0] + b->max.first * ssx;
  base.bounding_box = {left, y + ss * std::min(b->min.second, -b->max.second), right - left,
                       ss * (b->max.second - b->min.second)};
  base.glyph_origin = origin;
  base.operation = score_patch::InsertNote{static_cast<uint8_t>(midi), {draft.onset.num, draft.onset.den},
                                           {length.num, length.den}};
  base.glyph_type = head;

  std::optional<ScorePatch> flag;
  if (draft.value >= 2) {
    const float stem_len = draft.value == 32 ? 4.25f : draft.value == 64 ? 5.0f : 3.5f;
    // Step 4 is the middle line: heads below it get a stem up from their right edge, and heads on
    // or above it a stem down from their left edge.
    const bool up = draft.step > 4;
    const float sx = up ? right : left;
    const float tip = up ? y - stem_len * ss : y + stem_len * ss;
    // The upper end is stored first whichever way the stem points.
    base.redraw.push_back({sx, std::min(y, tip), sx, std::max(y, tip)});
    std::optional<GlyphType> fg;
    switch (draft.value) {
      case 8: fg = up ? GlyphType{score_patch::Flag8thUp{}} : GlyphType{score_patch::Flag8thDown{}}; break;
      case 16: fg = up ? GlyphType{score_patch::Flag16thUp{}} : GlyphType{score_patch::Flag16thDown{}}; break;
      case 32: fg = up ? GlyphType{score_patch::Flag32ndUp{}} : GlyphType{score_patch::Flag32ndDown{}}; break;
      case 64: fg = up ? GlyphType{score_patch::Flag64thUp{}} : GlyphType{score_patch::Flag64thDown{}}; break;
      default: break;
    }
    if (fg) flag = rider_on(base, "flag", score_patch::InsertFingering{}, *fg, Point{sx, tip}, ssx);
  }
  const auto l = ledgers(y, top, ss, left, right - left, ssx);
  base.redraw.insert(base.redraw.end(), l.begin(), l.end());

  // The base is copied here, so its stem and ledger lines must already be in redraw.
  std::vector<ScorePatch> out{base};
  if (flag) out.push_back(std::move(*flag));
  if (draft.dotted)
    if (auto dot = dot_of(base, right)) out.push_back(std::move(*dot));
  // A chosen accidental that is already in force draws no sign.
  if (used != in_force && used >= -2 && used <= 2) {
    const GlyphType g = *accidental_glyph(used);
    if (const auto gb = bounds_of(g))
      if (auto sign = rider_on(base, "sign", score_patch::ReplaceAccidental{}, g,
                               Point{left - 0.2f * ssx - gb->max.first * ssx, y}, ssx))
        out.push_back(std::move(*sign));
  }
  return out;
}

}  // namespace shared::score_patch_engine

namespace shared::score_patch_engine::slur {

// Applies each slur in turn, either joining two notes as a tie or setting slur flags. A tie
// removes a note, so notes are searched afresh for every slur and no index is carried over.
void apply_slurs(std::size_t page_index, score_reader::hidden::HiddenMusic& music, const std::vector<HeardSlur>& slurs) {
  using score_reader::hidden::HiddenNote;
  auto& notes = music.notes;
  for (const HeardSlur& s : slurs) {
    if (s.page != page_index) continue;
    // Picks the note at the slur end's x that is nearest in height, so one note of a chord is
    // chosen; on equal distance the earlier in the list stays.
    auto end_note = [&](std::pair<float, float> at) -> std::optional<std::size_t> {
      std::optional<std::size_t> best;
      for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].staff != s.staff || std::fabs(notes[i].x - at.first) > 1e-4f) continue;
        if (!best || std::fabs(notes[i].y - at.second) < std::fabs(notes[*best].y - at.second)) best = i;
      }
      return best;
    };
    const auto a = end_note(s.from), b = end_note(s.to);
    if (!a && !b) continue;
    // Notes between the ends count only if they share a voice with an end that was found; one
    // found end is enough.
    std::vector<std::uint8_t> voices;
    if (a) voices.push_back(notes[*a].voice);
    if (b) voices.push_back(notes[*b].voice);
    std::vector<std::size_t> under;
    if (a) under.push_back(*a);
    if (b && b != a) under.push_back(*b);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const HiddenNote& n = notes[i];
      // Strictly between the ends, so other chord notes at either end's x stay out.
      if (n.staff != s.staff || !(n.x > s.from.first + 1e-4f && n.x < s.to.first - 1e-4f)) continue;
      if (std::find(voices.begin(), voices.end(), n.voice) == voices.end()) continue;
      if (std::find(under.begin(), under.end(), i) == under.end()) under.push_back(i);
    }
    std::stable_sort(under.begin(), under.end(),
                     [&](std::size_t x, std::size_t y) { return Frac::compare(notes[x].onset, notes[y].onset) < 0; });
    if (under.size() == 2) {
      HiddenNote &first = notes[under[0]], &second = notes[under[1]];
      // Two notes of equal pitch, the second starting just as the first stops, make a tie:
      // quarters at 0 and 1/4 become one half note. The length is added before the erase, which
      // invalidates both the references and the indices in under, so the loop moves on at once.
      if (first.midi == second.midi && Frac::compare(second.onset, first.onset + first.dur) == 0 &&
          !first.ornament && !second.ornament) {
        first.dur = first.dur + second.dur;
        notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(under[1]));
        continue;
      }
    }
    // Three quarters at 0, 1/4 and 1/2 set slur_out on the first two and slur_in on the last two.
    // A gap or overlap before the next onset leaves slur_out unset, but slur_in needs only some
    // earlier note. Flags are set and not cleared here, so those from several slurs add up.
    for (std::size_t i : under) {
      HiddenNote& n = notes[i];
      std::optional<Frac> next;
      bool earlier = false;
      for (std::size_t j : under) {
        const auto c = Frac::compare(notes[j].onset, n.onset);
        if (c < 0) earlier = true;
        if (c > 0 && (!next || Frac::compare(notes[j].onset, *next) < 0)) next = notes[j].onset;
      }
      if (earlier) n.slur_in = true;
      if (next && Frac::compare(*next, n.onset + n.dur) == 0) n.slur_out = true;
    }
  }
}

}  // namespace shared::score_patch_engine::slur
