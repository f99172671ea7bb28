// Hosting the open score as a room: its code, its name, and the room's first state on a new
// connection, over the rooms' state with what it reads of the others and the calls it makes into
// them handed in (room_share_inputs.hpp). The window's own part of it (room_hosted) is in
// room_share.cpp.
#include "client/src/rooms_frame/room_share_state.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/src/utf8.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/hosting.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/library/playback.hpp"
#include "shared/src/platform/platform.hpp"

namespace client::rooms_frame::room_share {

namespace crdt = platform::crdt;
namespace cm = ::client::rooms::comments;

namespace {

constexpr std::string_view kUpdateRequired = "An update is required to share or join collaborative rooms.";

}  // namespace

std::string default_room_name(const std::optional<std::filesystem::path>& path) {
  if (path) {
    // A file name need not be UTF-8: bytes that are not become U+FFFD.
    std::string stem = api::trim_unicode(base::utf8_lossy(path->stem().string()));
    if (!stem.empty()) return stem;
  }
  return "Shared document";
}

namespace {

// The library's description of the score being shared, for the room's information: only when
// the user is signed in and the score is in the library (found by its path, else by its bytes).
std::optional<api::ScoreFields> library_score_fields(const HostingInputs& in, HostingCalls& calls,
                                                     const std::filesystem::path& path,
                                                     std::span<const std::uint8_t> bytes) {
  if (!in.signed_in) return std::nullopt;
  const library::LibraryManager* lib = calls.library();
  if (!lib) return std::nullopt;
  auto f = shared::library::room_score_fields(lib->manifest(), path.string(), bytes);
  if (!f) return std::nullopt;
  return api::ScoreFields{f->title,    f->difficulty, f->key_signature, f->composers,
                          f->arrangers, f->genres,     f->tags,          f->sha256};
}

}  // namespace

void share_room_with_code(RoomsState& r, const HostingInputs& in, HostingCalls& calls, commands::Commands& out,
                          const std::string& code, const std::string& given_name) {
  if (!in.local_path) return;
  const std::filesystem::path& local_path = *in.local_path;
  if (calls.update_blocks_rooms()) {
    out.push(commands::Command::ShowToast, commands::Text{std::string(kUpdateRequired)});
    return;
  }
  // A host is not taken for the presenter of the new room until someone is crowned in it, even
  // when the score's marks still name this user as a presenter of an earlier room.
  r.presenter.follow.presenting_suspended = true;
  auto pdf = ::client::rooms::hosting::room_pdf_bytes(in.pdf_bytes, local_path);
  if (!pdf) {
    out.push(commands::Command::ShowToast, commands::Text{pdf.error()});
    return;
  }
  std::optional<api::ScoreFields> score_fields = library_score_fields(in, calls, local_path, *pdf);
  // The score's own marks are written beside it first: the room works on a copy from here on.
  calls.save_marks();
  const crdt::Doc& score = calls.document();
  cm::PrivateComments privates = cm::private_comments_of(score);
  const std::vector<std::uint8_t> first_state = ::client::rooms::hosting::shareable_initial_state(score);
  // A room whose first message the connection would refuse is not started: the user is told why.
  if (auto too_large = ::client::rooms::hosting::too_large_for_a_room(pdf->size(), first_state.size())) {
    out.push(commands::Command::ShowToast, commands::Text{*too_large});
    return;
  }

  sync::RoomSession& session = *in.session;
  sync::disconnect(session);
  if (session.watch) calls.document().unobserve(*session.watch);
  // The room's document starts from the score's shareable marks alone; the private comments move
  // to this client's store for the room and never enter the document.
  calls.seed_room_document();
  crdt::Doc& doc = calls.document();
  (void)doc.apply_update_v1(first_state);
  // The score's own shifts are already behind its pages: none of them moves the page again.
  calls.follow_page_shift();
  calls.clear_undo();
  sync::watch_local_changes(session, doc);

  shared::room_messages::InitRoom init = ::client::rooms::hosting::init_room(code, std::move(*pdf), doc, in.session_token);
  platform::shell::RepaintHandle wake = in.repaint;
  sync::connect(session, sync::server_address(session, in.scripted), std::move(init), [wake] {
    if (wake) wake.request_repaint();
  });
  sync::sent_up_to(session, doc);

  std::string name = api::trim_unicode(given_name);
  if (name.empty()) name = default_room_name(in.document_path);
  calls.enter_room(mode::Room{code, name, true});
  // The lesson starts now: the recap counts what is marked from here on.
  r.students->room_joined(
      true, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
  calls.take_private_comments(code, std::move(privates));

  history::HistoryManager& h = *in.history;
  h.track_item_with_name(code, history::ItemType::RemoteRoom, in.zoom, h.config.username, name);
  bool marked = false;
  for (auto& item : h.config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code && !item.hosted) item.hosted = marked = true;
  if (marked) h.save();
  calls.push_recent_room(code);
  if (score_fields) calls.copy_room_info(code, std::move(*score_fields));

  // The room's name goes into its document; the first connection's resync carries it.
  {
    auto meta = doc.get_or_insert_map("room_metadata");
    auto txn = doc.transact_mut();
    if (txn) {
      meta.insert(*txn, "room_name", crdt::Value(std::string_view(name)));
      txn->commit();
    }
  }
  sync::sent_up_to(session, doc);
  calls.cache_room_comments();

  calls.hosted(code, name);
}

}  // namespace client::rooms_frame::room_share
