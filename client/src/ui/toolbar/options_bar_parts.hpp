#pragma once
// What the files of the options bar's drawing share: the islands the bar is drawn in, the
// settings save, the metric ruler's rows (drawn for the tool and for a selected ruler) and small
// conversions between the toolkit's types and the records'. The bar itself is drawn in
// options_bar.cpp, the Mover selection's customizing rows in options_bar_selection.cpp and
// bar_customizing_rows.cpp, the tip pill in tip_pill.cpp and the bottom bar in
// nav_bar_gui.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "imgui.h"

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::ui::toolbar::bar_parts {

using theme::iv;
using theme::vv;

inline Rgba8 bytes(const std::array<uint8_t, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
inline std::array<uint8_t, 4> array_of(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

// The selected record of `kind` as the document holds it, so that a mark read from the file or
// placed by a room peer is shown and customized as one placed in this session; none without the
// document, the tools' state the rows' writes keep, or such a record.
template <class Kind>
std::optional<typename Kind::Record> stored(const BarContext& ctx, const Kind& kind, std::string_view id) {
  if (!ctx.doc || !ctx.cache) return std::nullopt;
  return tools::stored_record(*ctx.doc, kind, id);
}

// A restyled record written back under its id, in one write transaction, into its map (which
// holds it: the rows read the record from there) and into the kind's table of the sidecar state;
// the frame's document-changed flag is set.
template <class Kind>
void rewrite_stored(BarContext& ctx, const Kind& kind, const std::string& id, const typename Kind::Record& rec) {
  if (!ctx.doc || !ctx.cache) return;
  auto txn = ctx.doc->transact_mut();
  if (!txn) return;
  tools::write_record(*txn, *ctx.cache, kind, id, rec);
  txn->commit();
  ctx.document_changed = true;
}

inline void badge_and_rule(Row& row, std::string_view text, Color32 accent, bool active) {
  draw_badge(row, text, accent, active);
  draw_separator(row);
}

// A framed island of the chrome, recorded in the toolkit's memory of `gui` (the current context
// when null).
void island(ImGuiContext* gui, std::string_view name, chrome::Pivot pivot, theme::Vec2 at, float fade,
            const std::function<void()>& content);

// The metric ruler's options and its audio options over the armed ruler style.
// The metric ruler's options and audio options on the armed styles; true when the options (not
// the audio options) reported a change.
bool metric_ruler_rows(BarContext& ctx, Row& row, BarServices& services);

// One customizing row over a record with a colour and a size: colour choice, then the size
// slider; a change rewrites the record (when the user may move it) and the armed style.
enum class CustomizedKind { Text, Zorv, Lh, StringStamp, Accidental, Notation };
bool customizing_row(CustomizedKind which, BarContext& ctx, Row& row, BarServices& services, const SelectedItem& sel,
                     std::string_view badge, std::string_view slider, float lo, float hi, const StyleKeys& keys,
                     Rgba8& armed_colour, float& armed_size, bool with_badge = true);

}  // namespace client::ui::toolbar::bar_parts
