/*
 * Gathers from the open document and the user's settings what the access rules judge by, and
 * records the current room in the muted list that later gatherings read.
 */
#include "client/src/document_actions/access_glue.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

#include <algorithm>

namespace client::document_actions {

tools::AccessContext access_context(const DocumentSession& s, const AccessSettings& settings,
                                    const tools::markup_access::ScoreFilter& filter, std::uint64_t now_s) {
  tools::AccessContext c;
  c.local_user = settings.user_name;
  c.blocked_users = settings.blocked_users;
  c.private_ids = s.sidecar->private_comments;
  c.filter = filter;
  const bool in_room = s.mode == Mode::Room;
  c.role = tools::role_for(in_room, s.is_host);
  const auto& muted = settings.erase_warning_muted_rooms;
  // The mode is tested first, so a room code left in the session mutes nothing outside a room.
  c.muted = in_room && std::find(muted.begin(), muted.end(), s.room_code) != muted.end();
  c.now_s = now_s;
  return c;
}

void mute_current_room(const DocumentSession& s, AccessSettings& settings) {
  if (s.mode != Mode::Room) return;
  auto& muted = settings.erase_warning_muted_rooms;
  if (std::find(muted.begin(), muted.end(), s.room_code) == muted.end()) muted.push_back(s.room_code);
  // The counter rises even when the room was already listed.
  ++settings.saves;
}

}  // namespace client::document_actions
