#pragma once
// The instrument step's reads of the records it stores (hairpins, notation stamps, chord
// symbols) and the page layers painted from the stored guides, chord symbols, staff bars,
// fingerboards, keyboards and harmonics. They read the record kinds' maps and nothing of the
// application, so they are kept apart from the step's frame, which never names a kind's table.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/theme/color.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace platform::crdt {
class Doc;
class ReadTxn;
}  // namespace platform::crdt
namespace shared::chord_symbol {
struct ChordStampData;
}
namespace shared::hairpin_guide {
struct HairpinGuideData;
}
namespace shared::notation_stamp {
struct NotationStampData;
}
namespace client::canvas::paint {
struct MarkupInput;
}

namespace client::canvas::instrument_records {

// A stored record read back in the frame of the page as shown; none when it is not there or
// does not decode.
std::optional<shared::hairpin_guide::HairpinGuideData> hairpin(const platform::crdt::Doc& doc,
                                                               const platform::crdt::ReadTxn& txn, std::string_view id);
std::optional<shared::notation_stamp::NotationStampData> notation_stamp(const platform::crdt::Doc& doc,
                                                                        const platform::crdt::ReadTxn& txn,
                                                                        std::string_view id);
std::optional<shared::chord_symbol::ChordStampData> chord_stamp(const platform::crdt::Doc& doc,
                                                                const platform::crdt::ReadTxn& txn, std::string_view id);

// What the staff tool shows of its bars: the bar it works on (framed, with its grips and play
// button), whether that bar is sounding, and the theme's accent for the play button.
struct StaffShown {
  std::optional<std::string> active;
  bool playing = false;
  theme::Color32 accent{};
  // The bar being played and the index of its event sounding now: that event's lines and glyphs
  // are drawn in the accent colour.
  std::optional<std::string> played;
  std::optional<std::size_t> sounding;
  // The bar whose note the staff tool has picked, and that note's event: drawn in the selection
  // blue, unless it is the one sounding.
  std::optional<std::string> picked_bar;
  std::optional<std::size_t> picked;
  // A drag of the staff tool under way and the live copy it holds: the stored bar it moves (none:
  // a new bar being drawn) is painted where the copy stands.
  std::optional<shared::staff_bar::StaffBarData> live;
  std::optional<std::string> dragged;
};

// The page layers of the stored guides, chord symbols, staff bars, fingerboards, keyboards and
// harmonics, painted from their laid-out shapes. `editing_fingerboard` and `editing_keyboard`:
// the stored diagrams open in their in-place editors, which show the working copy in their place.
void install_record_layers(canvas::paint::MarkupInput& in, StaffShown staff = {},
                           std::optional<std::string> editing_fingerboard = {},
                           std::optional<std::string> editing_keyboard = {});

}  // namespace client::canvas::instrument_records

// The instrument step's name for them.
namespace client::app {
namespace instrument_records = ::client::canvas::instrument_records;
}  // namespace client::app
