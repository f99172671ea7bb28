// The library screens' actions on setlists, rooms and the sample scores.
#include <fmt/format.h>

#include <algorithm>

#include "client/src/document_actions/library_dispatch.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/library/manager.hpp"
#include "shared/src/library/operations.hpp"

namespace client::document_actions {

using namespace library_steps;

void LibraryDispatch::operator()(const action::CreateSetlist& a) {
  r.ui.selected_setlist = library.create_setlist(a.name);
}

void LibraryDispatch::operator()(const action::AddToSetlist& a) {
  for (const auto& list : library.manifest().setlists)
    if (list.id == a.setlist_id)
      for (const auto& item : list.items)
        if (item.score_id == a.score_id) return;
  library.edit_setlist(a.setlist_id, client::library::append_score_edit(a.score_id));
}

void LibraryDispatch::operator()(const action::RemoveScoreFromSetlist& a) {
  library.edit_setlist(a.setlist_id, client::library::remove_score_edit(a.score_id));
}

void LibraryDispatch::operator()(const action::RemoveSetlistItem& a) {
  library.edit_setlist(a.setlist_id, [&](lib::SetlistRecord& list) { list.remove_item(a.index); });
}

void LibraryDispatch::operator()(const action::MoveSetlistItem& a) {
  library.edit_setlist(a.setlist_id, [&](lib::SetlistRecord& list) { list.move_shown(a.from, a.to); });
}

void LibraryDispatch::operator()(const action::DeleteSetlist& a) { library.delete_setlist(a.setlist_id); }

void LibraryDispatch::operator()(const action::PlaySetlist& a) {
  std::optional<lib::SetlistPlayback> playback;
  for (const auto& list : library.manifest().setlists)
    if (list.id == a.setlist_id) playback = lib::SetlistPlayback::new_(list, library.manifest());
  if (hooks.start_playback) hooks.start_playback(std::move(playback));
}

void LibraryDispatch::operator()(const action::ExportSetlist& a) {
  for (const auto& list : library.manifest().setlists) {
    if (list.id != a.setlist_id) continue;
    auto package = library.export_setlist_4ss(list);
    if (!package) {
      toast(s, fmt::format("Could not build the setlist: {}", package.error()));
      return;
    }
    if (hooks.save_export) hooks.save_export(list.name + ".4ss", "forScore setlist", "4ss", *package);
    return;
  }
}

void LibraryDispatch::operator()(const action::CopyToRoom& a) {
  // The score opens by a queued command, after this returns: the frame offers the room once the
  // score is the open document of a local score, and keeps it asked until then.
  // A record gone asks for nothing, and leaves an offer still standing for a score that opens.
  if (auto path = open_by_id(a.id)) r.room_setup_path = fs::path(*path);
}

void LibraryDispatch::operator()(const action::WalkIntoRoom& a) {
  r.host_pick = 0;
  if (hooks.join_room) hooks.join_room(a.code);
}

void LibraryDispatch::operator()(const action::SearchRooms& a) {
  if (hooks.search_rooms) hooks.search_rooms(a.query);
}

void LibraryDispatch::operator()(const action::SaveRoomInfo& a) {
  if (hooks.save_room_info) hooks.save_room_info(a.code, a.info);
}

void LibraryDispatch::operator()(const action::ShowPerson& a) {
  if (hooks.show_person) hooks.show_person(a.user);
}

void LibraryDispatch::operator()(const action::AskResetSamples&) { r.ui.confirm_reset = true; }

void LibraryDispatch::operator()(const action::ResetSamples&) {
  const auto open = s.current_pdf_path;
  bool reopen = false;
  if (s.mode == Mode::LocalDocument && s.pdf_bytes && open) {
    // The sample is shown again only when the open document's path is exactly the record's.
    for (const auto& rec : library.manifest().scores)
      if (rec.is_sample && fs::path(rec.file_path) == *open) reopen = true;
    if (reopen) s.current_pdf_path.reset();
  }
  if (auto done = library.reset_sample_scores(); !done) {
    toast(s, fmt::format("Could not reset the sample scores: {}", done.error()));
  } else {
    toast(s, "Sample scores reset: their markings are as they shipped.");
  }
  if (reopen && hooks.open_file) hooks.open_file(*open);
}

}  // namespace client::document_actions
