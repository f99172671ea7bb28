#include "client/src/tools/notation.hpp"

#include "base/src/uuid.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/notation_palette/recent.hpp"

namespace client::tools::notation {

std::string place_notation_stamp(NotationContext& c, std::uint16_t page, ns::NotationSymbol symbol, float x,
                                 float y) {
  ns::NotationStampData s;
  s.id = "notation-" + (c.new_id ? c.new_id() : base::uuid_v7());
  s.author = c.local_user;
  s.page_index = page;
  s.pos = {x, y};
  s.symbol = symbol;
  s.color = c.color;
  s.size = c.size;
  return insert_notation_stamp(c, s);
}

std::string insert_notation_stamp(NotationContext& c, const ns::NotationStampData& stamp) {
  {
    // A document that refuses the write (another transaction is open) keeps nothing: no id, no
    // recent symbol, no selection of a stamp that is not there.
    auto txn = c.doc.transact_mut();
    if (!txn) return {};
    tools::write_record(*txn, c.state, tools::kinds::notation, stamp.id, stamp);
  }
  if (c.remember_recent) c.remember_recent(stamp.symbol);
  const tools::SelectedItem item{tools::selected::NotationStamp{stamp.id}};
  if (c.selection) *c.selection = item;
  if (c.last_placed) *c.last_placed = item;
  return stamp.id;
}

void open_notation_palette(PaletteState& p, std::uint16_t page, float x, float y) {
  p.target = palette_target::NewStamp{};
  p.anchor = {x, y};
  p.page = page;
  p.placing = false;
  p.cells.reset();
  p.armed = false;
}

void open_notation_palette_on(PaletteState& p, const ns::NotationStampData& stamp) {
  open_notation_palette(p, stamp.page_index, stamp.pos[0], stamp.pos[1]);
  p.target = palette_target::Stamp{stamp.id};
}

void close_notation_palette(PaletteState& p) {
  p.target = palette_target::Closed{};
  p.cells.reset();
}

std::optional<std::string> apply_palette_choice(NotationContext& c, PaletteState& p,
                                                std::optional<ns::NotationSymbol> chosen, bool closed) {
  if (!p.open()) return std::nullopt;
  std::optional<std::string> written;
  if (chosen) {
    if (std::holds_alternative<palette_target::NewStamp>(p.target)) {
      written = place_notation_stamp(c, p.page, *chosen, p.anchor[0], p.anchor[1]);
    } else if (const std::string* const on = p.stamp()) {
      // The stamp as the document has it (a peer's stamp in a room is in no sidecar state).
      std::optional<ns::NotationStampData> stored;
      {
        // A document that cannot be read now changes nothing; a fresh stamp is not put beside one
        // that may be there.
        auto txn = c.doc.transact();
        if (!txn) {
          close_notation_palette(p);
          return std::nullopt;
        }
        stored = tools::read_record<ns::NotationStampData>(c.doc, *txn, tools::kinds::notation.map, *on);
      }
      if (stored) {
        stored->symbol = *chosen;
        written = insert_notation_stamp(c, *stored);
      } else {
        written = place_notation_stamp(c, p.page, *chosen, p.anchor[0], p.anchor[1]);
      }
    }
    if (written && written->empty()) written.reset();
  }
  if (chosen || closed) close_notation_palette(p);
  return written;
}

}  // namespace client::tools::notation
