#include "client/src/instrument_tools/violin_stamp_tool.hpp"

#include "base/src/uuid.hpp"
#include "client/src/instrument_tools/instrument_edits.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/tools/violin_stamp.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

namespace {

// The stamp as the document holds it, in the view frame. The tools' own state holds only what
// this session wrote: a stamp read from the file or placed by a room peer is in the document alone,
// and a click on it must flip it all the same.
std::optional<vs::ViolinStampData> stored(const StampTarget& t, std::string_view id) {
  return tools::stored_record(t.doc, tools::kinds::violin_stamp, id);
}

bool bow_symbol(vs::ViolinSymbol s) { return s == vs::ViolinSymbol::DownBow || s == vs::ViolinSymbol::UpBow; }

// A click places and flips through the application's operations when the target carries them.
std::string place(StampTarget& t, uint16_t page, vs::ViolinSymbol symbol, Vec2 pos) {
  return t.edits ? t.edits->place_violin_stamp(page, symbol, pos) : place_violin_stamp(t, page, symbol, pos);
}
bool flip(StampTarget& t, std::string_view id) {
  return t.edits ? t.edits->flip_violin_stamp(id) : flip_violin_stamp(t, id);
}
void write(StampTarget& t, const vs::ViolinStampData& r) {
  if (t.edits)
    t.edits->write_violin_stamp(r);
  else
    write_violin_stamp(t, r);
}
bool set_symbol(StampTarget& t, std::string_view id, vs::ViolinSymbol symbol) {
  return t.edits ? t.edits->set_violin_stamp_symbol(id, symbol) : set_violin_stamp_symbol(t, id, symbol);
}

}  // namespace

void write_violin_stamp(StampTarget& t, const vs::ViolinStampData& r) {
  t.undo_boundary();
  {
    auto txn = open_write(t, "a violin stamp");
    // The document only here; the state takes the record once the write is closed.
    txn.get_or_insert_map(tools::kinds::violin_stamp.map)
        .insert(txn, r.id, crdt::Value::bytes(canvas::view_frame::encode(r)));
  }
  t.undo_boundary();
  tools::kinds::violin_stamp.table(t.state).insert_or_assign(r.id, canvas::view_frame::store(r));
}

std::string place_violin_stamp(StampTarget& t, uint16_t page, vs::ViolinSymbol symbol, Vec2 pos) {
  vs::ViolinStampData r;
  r.id = "violin-" + (t.new_id ? t.new_id() : base::uuid_v7());
  r.author = t.local_user;
  r.page_index = page;
  r.pos = pos;
  r.symbol = symbol;
  r.color = t.color;
  r.size = t.size;
  write(t, r);
  const tools::SelectedItem item{tools::selected::ViolinStamp{r.id}};
  if (t.selection) *t.selection = item;
  if (t.last_placed) *t.last_placed = item;
  return r.id;
}

bool flip_violin_stamp(StampTarget& t, std::string_view id) {
  const auto r = stored(t, id);
  if (!r || !t.allowed(r->id, r->author)) return false;
  const auto f = r->flipped();
  if (!f) return false;
  write(t, *f);
  return true;
}

bool set_violin_stamp_symbol(StampTarget& t, std::string_view id, vs::ViolinSymbol symbol) {
  const auto r = stored(t, id);
  if (!r || !t.allowed(r->id, r->author)) return false;
  const auto changed = r->with_symbol(symbol);
  if (!changed) return false;
  if (r->symbol != symbol) write(t, *changed);
  return true;
}

std::optional<std::string> violin_stamp_click(StampTarget& t, ViolinRemembered& rem, uint16_t page, uint8_t family,
                                              Vec2 pos, float w, float h, float scale) {
  rem.last_click.reset();
  if (family > 3) return std::nullopt;
  std::optional<vs::ViolinStampData> hit;
  {
    auto txn = t.doc.transact();
    hit = tools::violin_stamp::violin_stamp_at(*txn, page, family, pos, w, h, scale);
  }
  if (!hit) {
    auto id = place(t, page, rem.symbol[family], pos);
    rem.last_click = ViolinStampClick{id, true};
    return id;
  }
  if (bow_symbol(hit->symbol) && flip(t, hit->id)) {
    rem.last_click = ViolinStampClick{hit->id, false};
    return hit->id;
  }
  return std::nullopt;
}

std::optional<std::string> violin_stamp_double_click(StampTarget& t, ViolinRemembered& rem, ToolType tool,
                                                     uint16_t page, Vec2 pos, float w, float h, float scale) {
  if (tool != ToolType::BowStamp) return std::nullopt;
  std::optional<vs::ViolinStampData> hit;
  {
    auto txn = t.doc.transact();
    hit = tools::violin_stamp::violin_stamp_at(*txn, page, 0, pos, w, h, scale);
  }
  const auto last = std::move(rem.last_click);
  rem.last_click.reset();
  if (!hit) return place(t, page, vs::ViolinSymbol::UpBow, pos);
  if (last && last->id == hit->id) {
    if (!last->created) return hit->id;
    // The stamp the first click placed stays the selection even where the change is refused.
    if (hit->symbol != vs::ViolinSymbol::UpBow) set_symbol(t, hit->id, vs::ViolinSymbol::UpBow);
    if (t.selection) *t.selection = tools::SelectedItem{tools::selected::ViolinStamp{hit->id}};
    return hit->id;
  }
  if (bow_symbol(hit->symbol) && flip(t, hit->id)) return hit->id;
  return std::nullopt;
}

}  // namespace client::instrument_tools
