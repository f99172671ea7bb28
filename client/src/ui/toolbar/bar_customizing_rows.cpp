// The customizing rows of the records that have a colour and a size: texts and the glyph stamps.
#include <string>
#include <type_traits>

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/options_bar_parts.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::ui::toolbar::bar_parts {

namespace {

// One customizing row over a record with a colour and a size: colour choice, then the size
// slider; a change rewrites the record (when the user may move it) and the armed style.
template <class Kind, class Record>
bool customize(BarContext& ctx, Row& row, BarServices& services, const Kind& kind, const SelectedItem& sel,
               std::string_view badge, std::string_view slider, float lo, float hi, const StyleKeys& keys,
               Rgba8& armed_colour, float& armed_size, bool with_badge = true) {
  std::optional<Record> stored_rec = stored(ctx, kind, sel.id());
  if (!stored_rec) return false;
  Record rec = std::move(*stored_rec);
  if (with_badge) {
    draw_badge(row, badge, kBadgeGold, true);
    // The text's and the glyph stamps' badges are followed by 2 points and the rule alone; a
    // notation stamp's by the whole separator, as every other badge.
    if constexpr (std::is_same_v<Record, shared::notation_stamp::NotationStampData>)
      draw_separator(row);
    else
      draw_rule(row);
  }
  const float saved = row.spacing;
  row.spacing = 6;
  draw_caption(row, "Color");
  Rgba8 colour = bytes(rec.color);
  const bool colour_changed = draw_color_choice_rgba(row, ink_palette(), colour);
  row.space(6);
  float size = rec.size;
  const bool size_changed = draw_slider_sized(row, slider, size, {lo, hi}, 76);
  row.spacing = saved;
  if (!colour_changed && !size_changed) return true;
  rec.color = array_of(colour);
  rec.size = size;
  // The tool takes only what changed: a new colour leaves its size alone, a new size its colour.
  if (colour_changed) armed_colour = colour;
  if (size_changed) armed_size = size;
  // Only a mark the user may move is rewritten; the armed style follows the change either way.
  if (services.may_move(sel)) rewrite_stored(ctx, kind, sel.id(), rec);
  // The keys keep the record's whole look, its colour and its size.
  for (std::string_view k : keys.colour) services.set_colour_setting(k, colour);
  for (std::string_view k : keys.size) services.set_size_setting(k, size);
  services.save_settings();
  return true;
}

}  // namespace

bool customizing_row(CustomizedKind which, BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel,
                     std::string_view badge, std::string_view slider, float lo, float hi, const StyleKeys& keys,
                     Rgba8& armed_colour, float& armed_size, bool with_badge) {
  namespace k = tools::kinds;
  switch (which) {
    case CustomizedKind::Text:
      return customize<decltype(k::text), model::TextData>(ctx, row, services, k::text, sel, badge, slider, lo, hi,
                                                           keys, armed_colour, armed_size, with_badge);
    case CustomizedKind::Zorv:
      return customize<decltype(k::zorv), model::ZorvStampData>(ctx, row, services, k::zorv, sel, badge, slider, lo, hi,
                                                                keys, armed_colour, armed_size, with_badge);
    case CustomizedKind::Lh:
      return customize<decltype(k::lh), model::LhStampData>(ctx, row, services, k::lh, sel, badge, slider, lo, hi, keys,
                                                            armed_colour, armed_size, with_badge);
    case CustomizedKind::StringStamp:
      return customize<decltype(k::string_stamp), model::StringStampData>(
          ctx, row, services, k::string_stamp, sel, badge, slider, lo, hi, keys, armed_colour, armed_size, with_badge);
    case CustomizedKind::Accidental:
      return customize<decltype(k::accidental), model::AccidentalStampData>(
          ctx, row, services, k::accidental, sel, badge, slider, lo, hi, keys, armed_colour, armed_size, with_badge);
    case CustomizedKind::Notation:
      return customize<decltype(k::notation), shared::notation_stamp::NotationStampData>(
          ctx, row, services, k::notation, sel, badge, slider, lo, hi, keys, armed_colour, armed_size, with_badge);
  }
  return false;
}

}  // namespace client::ui::toolbar::bar_parts
