#pragma once
// What the account's steps read of the rest of the application when they run: whether the run is
// scripted, what the window shows, the room the user is in, the settings, and the few calls they
// make into the room-share window, the desktop's notices, the rails and the library. It is
// gathered afresh for every call by the one file that sees the whole application
// (account_calls.cpp); whatever else the account asks other modules to do goes out as a command.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/api/room_records.hpp"
#include "client/src/model/app_mode.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace base {
class Workers;
}
namespace client::history {
class HistoryManager;
}

namespace client::auth {

// The few calls the account's steps make into the rest of the application; the application
// implements every call.
class AccountCalls {
 public:
  virtual ~AccountCalls() = default;
  // The room-share window takes the service's answers to its invitations: how many were sent,
  // which failed and why the request was refused; and the room's invitations as listed.
  virtual void invites_answered(std::size_t invited, const std::vector<std::pair<std::string, std::string>>& failures,
                                std::optional<std::string> error) const = 0;
  virtual void take_sent_invites(std::vector<api::SentInvite> invites) const = 0;
  // The workshops the user hosts, as the service last listed them.
  virtual void take_workshops(std::vector<api::HostingWorkshop> workshops) const = 0;
  // A desktop notice of an invitation; a program without a notifier shows none.
  virtual void notify_invitation(const std::string& text) const = 0;
  // The player's instruments stored, their rail brought forward.
  virtual void set_instrument_profile(const shared::instrument_profile::InstrumentProfile& profile) const = 0;
  // The score library of the account signed in (its e-mail), or the local one (none).
  virtual void switch_library_user(const std::optional<std::string>& account) const = 0;
  // The library's refresh flag raised: its folders are looked at again on the start page.
  virtual void refresh_library() const = 0;
  // A room asked to be hosted before the sign-in is hosted now, under a new code.
  virtual void host_room(const std::string& name) const = 0;
  // The first exchange of the recent rooms with the service after a sign-in.
  virtual void sync_recent_rooms_once() const = 0;
  // A picture the screens draw, uploaded to the program's texture store (RGBA rows, not
  // premultiplied); none without a store.
  virtual std::optional<std::uint64_t> upload_picture(const std::string& name, std::uint32_t width, std::uint32_t height,
                                                      std::vector<std::uint8_t> rgba, bool linear) const = 0;
};

struct AccountInputs {
  // A scripted run (its session is kept in memory unless told otherwise).
  bool scripted = false;
  // Wakes the window from the account's requests.
  platform::shell::RepaintHandle repaint;

  // What the window shows: the start page, or the room the user is in (none outside a room), and
  // the board's zoom, which a room kept among the recent ones is recorded with.
  bool on_dashboard = false;
  std::optional<model::mode::Room> room;
  float zoom_factor = 1.0f;
  // The room a join waits to enter once the user is signed in.
  std::optional<std::string> room_intent;
  // The name of a room asked to be hosted while signed out.
  std::optional<std::string> room_host_intent;
  // Whether the teacher's roster was asked for in this sign-in.
  bool roster_requested = false;

  // The settings (their user name, the account's rooms among the recent ones, the favourite tools
  // and the symbol overrides), and the workers the account's syncs run on.
  history::HistoryManager* history = nullptr;
  base::Workers* workers = nullptr;

  // The calls above.
  std::shared_ptr<const AccountCalls> calls;
  const AccountCalls* operator->() const { return calls.get(); }
};

}  // namespace client::auth

// The application's own name for the account steps' inputs.
namespace client::app {
using ::client::auth::AccountInputs;
}  // namespace client::app
