// The room-share window's state between frames: the invitees its fields and picks name, and what
// an answer to the invitations or to the workshops' listing leaves in it.
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/room_share.hpp"

namespace client::start_page {

namespace {

// Keeps the first occurrence, so the order of the calls decides the order of the list; empty names
// are dropped.
void append_new(std::vector<std::string>& list, const std::string& name) {
  if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace

// Collects the picks of the groups whose access matches `edit`; a group absent from edit_groups
// counts as read-only. Someone picked in two groups is listed once.
std::vector<std::string> RoomShareState::workshop_invitees(bool edit) const {
  // In the order the cards show them: workshop by workshop, the confirmed group first.
  std::vector<std::string> out;
  for (const auto& w : workshops)
    for (bool waitlist : {false, true}) {
      const WorkshopGroup group{w.id, waitlist};
      if ((edit_groups.count(group) > 0) != edit) continue;
      auto picks = workshop_picks.find(group);
      if (picks == workshop_picks.end()) continue;
      // Walks the group's keys rather than the picked set, which gives the card's order and skips
      // a pick that the group no longer has.
      for (const auto& k : workshop_keys(w, waitlist))
        if (picks->second.count(k)) append_new(out, k);
    }
  return out;
}

// Typed names come first, then collaborators, then workshop picks. Collaborators pass through
// invite_key so that they compare equal to the same person's key from another source.
std::vector<std::string> RoomShareState::pending_invitees() const {
  auto out = parse_invite_input(invite_text);
  for (const auto& name : picked_collaborators) append_new(out, invite_key(name));
  for (const auto& k : workshop_invitees(true)) append_new(out, k);
  return out;
}

// Edit access wins: with "ana" to edit and "ana, ben" read-only, this returns only "ben", so
// nobody is in both lists.
std::vector<std::string> RoomShareState::pending_read_only_invitees() const {
  auto edit = pending_invitees();
  auto out = parse_invite_input(read_only_text);
  for (const auto& k : workshop_invitees(false)) append_new(out, k);
  std::erase_if(out, [&](const std::string& n) { return std::find(edit.begin(), edit.end(), n) != edit.end(); });
  return out;
}

// edit_groups stays as it is, so a group's chosen access outlives the sending of its invitations.
void RoomShareState::clear_picks() {
  invite_text.clear();
  read_only_text.clear();
  picked_collaborators.clear();
  workshop_picks.clear();
}

// An error leaves all input in place, full success clears it, and partial failure cuts it down to
// the names that failed. The wait ends in each case.
void RoomShareState::answered(std::size_t invited, const std::vector<std::pair<std::string, std::string>>& failures,
                              std::optional<std::string> error) {
  awaiting_answer = false;
  if (error) {
    set_message(*error, true);
    return;
  }
  set_message(invite_summary(invited, failures), !failures.empty());
  if (failures.empty()) {
    clear_picks();
    return;
  }
  // Keep only the names that failed, for a retry.
  std::set<std::string> failed;
  for (const auto& [name, reason] : failures) failed.insert(invite_key(name));
  // Rewrites a field from its parsed names: "ana, ben, cy" with ana and cy failed becomes "ana,
  // cy".
  auto keep = [&](const std::string& text) {
    std::string out;
    for (const auto& n : parse_invite_input(text))
      if (failed.count(n)) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  invite_text = keep(invite_text);
  read_only_text = keep(read_only_text);
  std::erase_if(picked_collaborators, [&](const std::string& n) { return !failed.count(invite_key(n)); });
  // A group left without picks is removed, and erase hands back the next iterator so the walk can
  // go on.
  for (auto it = workshop_picks.begin(); it != workshop_picks.end();) {
    std::erase_if(it->second, [&](const std::string& k) { return !failed.count(k); });
    it = it->second.empty() ? workshop_picks.erase(it) : std::next(it);
  }
}

// Carries the picks over to a new listing, dropping groups and people it no longer has. Access
// choices in edit_groups are not touched.
void RoomShareState::set_workshops(std::vector<api::HostingWorkshop> list) {
  // The people each group may invite; of two workshops with one id, the later one's.
  std::map<WorkshopGroup, std::set<std::string>> valid;
  for (const api::HostingWorkshop& w : list)
    for (const bool waitlist : {false, true}) {
      const std::vector<std::string> keys = workshop_keys(w, waitlist);
      valid[{w.id, waitlist}] = std::set<std::string>(keys.begin(), keys.end());
    }
  for (auto it = workshop_picks.begin(); it != workshop_picks.end();) {
    const auto group = valid.find(it->first);
    if (group != valid.end()) std::erase_if(it->second, [&](const std::string& k) { return !group->second.count(k); });
    it = group == valid.end() || it->second.empty() ? workshop_picks.erase(it) : std::next(it);
  }
  // Moved last, since the loops above still read the list to learn which picks are valid.
  workshops = std::move(list);
}

}  // namespace client::start_page
