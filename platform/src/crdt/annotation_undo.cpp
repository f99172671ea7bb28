/*
 * Builds one undo manager over the tracked root maps: the first map founds its scope and
 * expand_scope adds each of the others.
 */
#include "platform/src/crdt/annotation_undo.hpp"

#include <vector>

namespace platform::crdt {

UndoManager create_undo_mgr(Doc& doc) {
  std::vector<Map> maps;
  maps.reserve(kUndoTrackedMaps.size());
  for (std::string_view name : kUndoTrackedMaps) maps.push_back(doc.get_or_insert_map(name));
  UndoManager mgr(doc, maps.front(), UndoOptions{});
  for (size_t i = 1; i < maps.size(); ++i) mgr.expand_scope(maps[i]);
  return mgr;
}

}  // namespace platform::crdt
