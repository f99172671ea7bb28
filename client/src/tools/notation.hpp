#pragma once
// Notation stamps and their palette: placing a symbol, and the palette's target (closed, a new
// stamp at an anchor, or a stored stamp) with the symbol the palette chose applied as a value.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/notation_palette/palette_layout.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::tools::notation {

namespace ns = ::shared::notation_stamp;

struct NotationContext {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  std::string local_user;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};  // the armed stamp colour
  float size = 20.0f;                                   // the armed stamp size
  std::vector<ns::NotationSymbol> recent;               // the recents the palette shows, most recent first
  std::function<void(ns::NotationSymbol)> remember_recent;  // a placed stamp's symbol goes to the front
  std::optional<tools::SelectedItem>* selection = nullptr;
  std::optional<tools::SelectedItem>* last_placed = nullptr;
  std::function<std::string()> new_id;  // unset: a time-ordered UUID
};

std::string place_notation_stamp(NotationContext& c, std::uint16_t page, ns::NotationSymbol symbol, float x, float y);
std::string insert_notation_stamp(NotationContext& c, const ns::NotationStampData& stamp);

// What the palette is open for: nothing (closed), a new stamp at the anchor, or the stored stamp
// with this id.
namespace palette_target {
struct Closed {
  bool operator==(const Closed&) const = default;
};
struct NewStamp {
  bool operator==(const NewStamp&) const = default;
};
struct Stamp {
  std::string id;
  bool operator==(const Stamp&) const = default;
};
}  // namespace palette_target
using PaletteTarget = std::variant<palette_target::Closed, palette_target::NewStamp, palette_target::Stamp>;

struct PaletteState {
  PaletteTarget target;
  std::array<float, 2> anchor{};
  std::uint16_t page = 0;
  bool placing = false;
  // The cells the palette drew in the previous frame, on screen (for the canvas's hit tests).
  std::optional<std::vector<shared::notation_palette::PaletteCell>> cells;
  bool armed = false;      // shown once: from now on a click outside closes it

  bool open() const { return !std::holds_alternative<palette_target::Closed>(target); }
  // The stored stamp the palette is open on, if it is.
  const std::string* stamp() const {
    const auto* on = std::get_if<palette_target::Stamp>(&target);
    return on ? &on->id : nullptr;
  }
};
void open_notation_palette(PaletteState& p, std::uint16_t page, float x, float y);
// Opens the palette on a stored stamp (page-normalised anchor): a pick changes its symbol.
void open_notation_palette_on(PaletteState& p, const ns::NotationStampData& stamp);
void close_notation_palette(PaletteState& p);

// What the palette's frame answered, applied: a chosen symbol is stamped at the anchor (or
// rewrites the stamp the palette is open on; one that has gone meanwhile is stamped afresh at the
// anchor) and the palette closes; so does the close button.
// Returns the id written, if any.
std::optional<std::string> apply_palette_choice(NotationContext& c, PaletteState& p,
                                                std::optional<ns::NotationSymbol> chosen, bool closed);

}  // namespace client::tools::notation
