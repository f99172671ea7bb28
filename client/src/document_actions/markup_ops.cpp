#include "client/src/document_actions/markup_ops.hpp"

#include <algorithm>

#include "base/src/text_space.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/markup_restyle.hpp"
#include "client/src/tools/markup_store.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::document_actions {

namespace markup_restyle {

std::optional<std::vector<std::uint8_t>> read_bytes(const crdt::Doc& doc, std::string_view map_name,
                                                    const std::string& id) {
  auto map = doc.get_map(map_name);
  if (!map) return std::nullopt;
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto* v = map->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  const auto b = v->as_bytes();
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

bool write_bytes(crdt::Doc& doc, std::string_view map_name, const std::string& id, std::span<const std::uint8_t> bytes) {
  auto map = doc.get_or_insert_map(map_name);
  auto txn = doc.transact_mut();
  if (!txn) return false;
  map.insert(*txn, id, crdt::Value::bytes(bytes));
  txn->commit();
  return true;
}

}  // namespace markup_restyle

namespace {

using markup_restyle::restyle;
using sidecar::SidecarState;
using tools::SelKind;

}  // namespace

bool commit_text_edit(crdt::Doc& doc, sidecar::SidecarState& state, TextEdit& edit, const std::string& text,
                      std::optional<tools::SelectedItem>& selection, std::optional<tools::SelectedItem>& held) {
  if (!edit.target) return false;
  const std::string id = std::move(*edit.target);
  edit.target.reset();
  // Blank as people type it: Unicode white space, no-break and ideographic spaces included.
  const bool blank = base::is_blank(text);
  const tools::SelectedItem item{SelKind::Text, id};
  if (blank) {
    if (auto txn = doc.transact_mut()) {
      tools::remove_markup(doc, *txn, state, item);
      txn->commit();
    }
    if (selection && *selection == item) {
      selection.reset();
      held.reset();
    }
    return true;
  }
  std::optional<model::TextData> record;
  {
    auto txn = doc.transact();
    if (!txn) return false;
    record = tools::read_record<model::TextData>(doc, *txn, tools::kinds::text.map, id);
  }
  if (!record) return false;
  record->text = text;
  record->color = edit.color;
  record->size = edit.size;
  auto txn = doc.transact_mut();
  if (!txn) return false;
  tools::write_record(*txn, state, tools::kinds::text, id, *record);
  txn->commit();
  return true;
}

}  // namespace client::document_actions
