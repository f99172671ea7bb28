// The hit tests of stamps: the nearest glyph under the pointer wins.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/canvas/hit_test/hit_search.hpp"
#include "client/src/tools/piano_interactive.hpp"
#include "client/src/tools/piano_stamp.hpp"
#include "client/src/tools/violin_stamp.hpp"
#include "shared/src/ink_geometry/ink_geometry.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"

namespace client::canvas::hit_test::hit_search {

// A stamp is hit inside its glyph's measured ink box, so that a narrow glyph (a staccato dot, the
// "i" of a fingering) is not taken by a press well beside its ink.
template <class R, class Glyph>
void Search::glyph_stamps(std::string_view map_name, SelKind kind, Glyph&& glyph_of,
                          std::vector<StampCandidate>& out) {
  // The callback returns false even after a hit, so that every stamp under the pointer is gathered
  // instead of just the first. Position and size are both in screen points, as P_ must be for the
  // box test. The filter is asked only for stamps whose glyph was hit.
  each<R>(map_name, [&](const std::string& id, const R& r) {
    const Vec2 pos = screen(r.pos);
    const float size = r.size * at_.scale;
    const shared::stamp_ink::StampGlyph glyph{glyph_of(r)};
    if (glyph.hit(pos[0], pos[1], size, P_[0], P_[1]) && filter_(id, r.author))
      out.push_back({selection_of(kind, id), r.author, pos});
    return false;
  });
}

// These records come from finders that have already tested the pointer, so only the filter is left
// to apply. Positions go through screen() as in glyph_stamps, which makes the distances of both
// groups comparable.
template <class Records>
void Search::found_stamps(const Records& records, SelKind kind, std::vector<StampCandidate>& out) {
  for (const auto& r : records)
    if (filter_(r.id, r.author)) out.push_back({selection_of(kind, r.id), r.author, screen(r.pos)});
}

// Unlike the other finders, this one collects candidates of all stamp kinds before choosing, so
// the order of the calls below does not rank one kind above another.
std::optional<SelectedItem> Search::stamps() {
  std::vector<StampCandidate> c;
  // Turns a stored enum value into the name its glyph is looked up by. The value made from
  // decltype only selects the name table by type. A value past the table gives "?" instead of
  // reading beyond its end, and a negative one becomes a huge index and ends the same way.
  auto enum_name = [](auto value) {
    const auto names = tessaline_enum_names(decltype(value){});
    const auto i = static_cast<std::size_t>(value);
    return i < names.size() ? names[i] : std::string_view("?");
  };
  namespace ink = shared::stamp_ink;
  glyph_stamps<model::ZorvStampData>(
      "zorv_stamps_map", SelKind::ZorvStamp,
      [&](const auto& r) { return ink::ZorvGlyph{std::string(enum_name(r.finger))}; }, c);
  glyph_stamps<model::LhStampData>(
      "lh_stamps_map", SelKind::LhStamp, [&](const auto& r) { return ink::LhGlyph{std::string(enum_name(r.finger))}; },
      c);
  glyph_stamps<model::StringStampData>(
      "string_stamps_map", SelKind::StringStamp,
      [&](const auto& r) { return ink::StringGlyph{std::string(enum_name(r.number))}; }, c);
  glyph_stamps<model::AccidentalStampData>(
      "accidental_stamps_map", SelKind::AccidentalStamp,
      [&](const auto& r) { return ink::AccidentalGlyph{std::string(enum_name(r.accidental))}; }, c);
  // Notation stamps hand over their symbol directly, with no name table between.
  glyph_stamps<shared::notation_stamp::NotationStampData>(
      "notation_stamps_map", SelKind::NotationStamp, [](const auto& r) { return ink::NotationGlyph{r.symbol}; }, c);
  // These finders take the pointer in page fractions, together with the page size and scale.
  const Vec2 uv{at_.x, at_.y};
  found_stamps(tools::violin_stamp::violin_stamps_at(txn_, page_, tools::violin_stamp::kAnyFamily, uv, at_.W, at_.H,
                                                     at_.scale),
               SelKind::ViolinStamp, c);
  found_stamps(tools::piano_stamp::piano_stamps_at(txn_, page_, tools::piano_stamp::PianoKindFilter::Any, uv, at_.W,
                                                   at_.H, at_.scale),
               SelKind::PianoStamp, c);
  found_stamps(tools::piano_interactive::piano_marks_at(txn_, page_, uv, at_.W, at_.H, at_.scale), SelKind::PianoMark,
               c);
  std::vector<std::pair<SelectedItem, Vec2>> at;
  at.reserve(c.size());
  // The items are moved out, so c must not be used after this loop. The authors stay behind, since
  // the filter has already had its say.
  for (StampCandidate& s : c) at.emplace_back(std::move(s.item), s.pos);
  return shared::ink_geometry::nearest(P_, std::move(at));
}

}  // namespace client::canvas::hit_test::hit_search
