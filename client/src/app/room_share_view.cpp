// What the room-share window shows, read from the application: the room and its names, who owns
// it, who is in it and who asks to present, and the people met in rooms before.
#include "client/src/app/room_share.hpp"
#include "client/src/app/room_share_state.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/src/ascii.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_people.hpp"

namespace client::app::room_share {

start_page::RoomShareView window_view(PdfViewerApp& app) {
  const RoomShareWindow& w = *app.rooms->share;
  const auto* room = std::get_if<mode::Room>(&app.mode);
  start_page::RoomShareView view;
  view.live = room != nullptr && w.live;
  view.local_name = app.local_participant_name();
  if (const api::Identity* id = account::identity(app); id && !api::trim_unicode(id->username).empty())
    view.user_name = id->username;
  if (room) {
    view.room_code = room->code;
    // The room's own name, else the name its history item keeps, else the account service's name
    // for it: the first that is more than the code again.
    std::vector<std::optional<std::string>> names{room->name};
    for (const auto& item : app.history->config.items)
      if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code) names.push_back(item.name);
    if (const auth::AuthController* c = account::find_controller(app))
      for (const auto& card : c->room_library.cards)
        if (base::ascii_lower(card.room_code) == base::ascii_lower(room->code)) names.push_back(card.room_name);
    view.display_name = start_page::room_display_name(room->code, names);
    view.is_owner = room->hosted;
    view.presenter = app.rooms->presenter.active(app::rooms::presenter_room(app));
    view.following = app.rooms->presenter.follow.following;
    view.shared_with_code = !w.invite_only;
    view.connected = sync::get_connected_users(view.local_name, app.presence->participant_last_seen);
    view.presenter_requests = sync::presenter_requests(*app.room);
  }
  view.blocked = app.history->config.blocked_users;
  // Whose room it is: the user's own name when they host it, else the owner the room list gave.
  if (!room || room->hosted) {
    view.owner_name = view.user_name ? view.user_name : std::optional<std::string>(view.local_name);
  } else {
    for (const auto& item : app.history->config.items)
      if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code && item.owner_name)
        view.owner_name = item.owner_name;
    // A room first met through the account's list keeps its owner there until its history item has one.
    if (const auth::AuthController* c = account::find_controller(app); !view.owner_name && c)
      for (const auto& card : c->room_library.cards)
        if (base::ascii_lower(card.room_code) == base::ascii_lower(room->code) && card.owner_name) {
          view.owner_name = card.owner_name;
          break;
        }
  }
  // People met in rooms before, most recent first: the first six records, without the user and
  // without anyone in the room now.
  {
    const auto& met = app.history->config.connected_users;
    for (std::size_t i = 0; i < met.size() && i < 6; ++i) {
      const std::string& name = met[i].username;
      if (start_page::is_local_user(name, view.local_name, view.user_name)) continue;
      if (std::find(view.connected.begin(), view.connected.end(), name) != view.connected.end()) continue;
      view.recent_collaborators.push_back(name);
    }
  }
  return view;
}

void take_workshops(PdfViewerApp& app, RoomShareWindow& w) {
  const auth::AuthController& c = account::controller(app);
  if (c.workshops_answers == w.workshops_taken) return;
  w.workshops_taken = c.workshops_answers;
  if (c.hosting_workshops_error)
    start_page::adopt_workshops(w.form, base::err(*c.hosting_workshops_error));
  else
    start_page::adopt_workshops(w.form, c.hosting_workshops.value_or(std::vector<api::HostingWorkshop>{}));
}

}  // namespace client::app::room_share
