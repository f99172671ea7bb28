/*
 * Reads, writes, edits, finds and moves fingerboard diagrams held as encoded bytes in a document
 * map. Opening the editor copies a stored diagram into the tool, and committing closes the editor
 * and then removes, skips or writes the result. Reading by id, writing and committing open their
 * own transactions, so they must not be called while another is open on the document; finding and
 * moving work in the transaction the caller passes.
 */
#include "client/src/instrument_tools/fingerboard_tool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/src/instrument_tools/diagram_under.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

namespace {

// Only a transaction already open on the document refuses a new one: a fault of the program, not
// of the user, and a diagram reported written or removed must be so.
template <class T>
T& opened(base::Result<T>& txn, const char* what, std::string_view id) {
  // The reference returned points into the caller's Result, which therefore has to be a named
  // variable that lives as long as the transaction is used.
  if (!txn) {
    std::fprintf(stderr, "fingerboard diagram %.*s not %s: %s\n", static_cast<int>(id.size()), id.data(), what,
                 txn.error().c_str());
    std::abort();
  }
  return *txn;
}

}  // namespace

std::optional<vf::ViolinFingerboardData> violin_fingerboard::decode(const crdt::Value& value) {
  if (!value.is_bytes()) return std::nullopt;
  auto d = canvas::view_frame::decode<vf::ViolinFingerboardData>(value.as_bytes());
  if (!d) return std::nullopt;
  return std::move(*d);
}

std::optional<vf::ViolinFingerboardData> stored_violin_fingerboard(const StampTarget& t, std::string_view id) {
  auto txn = t.doc.transact();
  const crdt::ReadTxn& read = opened(txn, "read", id);
  const auto map = t.doc.get_map(tools::kinds::fingerboard.map);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(read, id);
  if (!v) return std::nullopt;
  return violin_fingerboard::decode(*v);
}

void write_violin_fingerboard(StampTarget& t, vf::ViolinFingerboardData d) {
  // The id is taken from the cleaned copy as well, so the key and the record written cannot
  // disagree.
  const auto clean = d.sanitized();
  // The boundaries on both sides keep earlier and later edits out of this undo step. The inner
  // block ends the transaction before the second boundary is set.
  t.undo_boundary();
  {
    auto txn = t.doc.transact_mut();
    tools::write_record(opened(txn, "written", clean.id), t.state, tools::kinds::fingerboard, clean.id, clean);
  }
  t.undo_boundary();
}

void edit_violin_fingerboard(StampTarget& t, FingerboardTool& tool, std::string_view id) {
  const auto d = stored_violin_fingerboard(t, id);
  if (!d) return;
  // The tool takes over the look of the diagram being edited, so its dials start from what is on
  // the page. The editor works on a copy: the stored diagram stays unchanged until the commit.
  tool.scale = d->scale;
  tool.color = d->color;
  tool.instrument = d->instrument;
  tool.editor = ViolinFingerboardEditor{*d, std::string(id), d->page_index, false};
}

void adopt_armed_look(const FingerboardTool& tool, tools::ToolStyles& s) {
  s.violin_fingerboard_scale = tool.scale;
  s.violin_fingerboard_color = tool.color;
  s.violin_fingerboard_instrument = tool.instrument;
}

// Returns true when the document was to change: a stored diagram emptied, or a diagram new or
// different from its stored form. Closing without an open editor, with a blank new diagram or with
// no change gives false.
bool commit_violin_fingerboard_editor(StampTarget& t, FingerboardTool& tool) {
  if (!tool.editor) return false;
  // The editor is taken out and closed before any decision, so each return below leaves it closed.
  // Moving from the optional does not empty it, hence the reset.
  const auto editor = std::move(*tool.editor);
  tool.editor.reset();
  if (editor.working.is_blank()) {
    if (!editor.stored_id) return false;
    const tools::SelectedItem item{tools::selected::ViolinFingerboard{*editor.stored_id}};
    t.undo_boundary();
    {
      auto txn = t.doc.transact_mut();
      platform::crdt::TransactionMut& removing = opened(txn, "removed", item.id());
      if (t.hits) t.hits->remove(removing, t.state, item);
    }
    t.undo_boundary();
    // The tool and the selection must not keep the id of a diagram that is gone. The selection is
    // cleared only if it is this very diagram; another selected mark stays selected.
    if (tool.last_placed == editor.stored_id) tool.last_placed.reset();
    if (t.selection && *t.selection && (*t.selection)->kind() == tools::SelKind::ViolinFingerboard &&
        (*t.selection)->id() == *editor.stored_id)
      t.selection->reset();
    return true;
  }
  const auto clean = editor.working.sanitized();
  // The diagram closed with its dots is the one in hand (the selection stays as it was).
  tool.last_placed = clean.id;
  // An unchanged diagram is not written, which spares an empty undo step. The comparison uses the
  // cleaned copy, the same form that would be written. The read transaction has ended by the time
  // the write opens its own.
  if (const auto stored = stored_violin_fingerboard(t, clean.id); stored && *stored == clean) return false;
  write_violin_fingerboard(t, clean);
  return true;
}

namespace {

std::optional<tools::SelectedItem> fingerboard_under(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w,
                                                     float h, float zoom) {
  // The item carries the id inside the record, while moves and reads look it up as the map key, so
  // a diagram has to be stored under its own id.
  const auto id = diagram_under(txn, tools::kinds::fingerboard.map, page, pos, w, h, zoom, violin_fingerboard::decode,
                                [](const vf::ViolinFingerboardData& d, float W, float H, float x, float y, float tol) {
                                  return vf::hit(d, W, H, x, y, tol);
                                });
  if (!id) return std::nullopt;
  return tools::SelectedItem{tools::selected::ViolinFingerboard{*id}};
}

}  // namespace

std::optional<tools::SelectedItem> violin_fingerboard_at(const crdt::TransactionMut& txn, uint16_t page, Vec2 pos,
                                                         float w, float h, float zoom) {
  return fingerboard_under(txn, page, pos, w, h, zoom);
}

std::optional<tools::SelectedItem> violin_fingerboard_at(const crdt::ReadTxn& txn, uint16_t page, Vec2 pos, float w,
                                                         float h, float zoom) {
  return fingerboard_under(txn, page, pos, w, h, zoom);
}

void violin_fingerboard::move_in(crdt::TransactionMut& txn, sidecar::ById<vf::ViolinFingerboardData>& diagrams,
                                 std::string_view id, float dx, float dy) {
  const auto map = txn.get_map(tools::kinds::fingerboard.map);
  const crdt::Value* v = map ? map->get(txn, id) : nullptr;
  auto d = v ? violin_fingerboard::decode(*v) : std::nullopt;
  // A diagram that is missing or unreadable, for instance removed during the drag, is left alone
  // and no map is created for it.
  if (!d) return;
  // The part of an offset that runs past the edge is dropped: a corner at 0.95 moved by 0.1 stops
  // at 1.0.
  d->pos = {std::clamp(d->pos[0] + dx, 0.0f, 1.0f), std::clamp(d->pos[1] + dy, 0.0f, 1.0f)};
  auto entries = txn.get_or_insert_map(tools::kinds::fingerboard.map);
  entries.insert(txn, std::string(id), crdt::Value::bytes(canvas::view_frame::encode(*d)));
  // Document and sidecar are updated together, so that what is read from either shows the same
  // position.
  diagrams.insert_or_assign(std::string(id), canvas::view_frame::store(*d));
}

}  // namespace client::instrument_tools
