#pragma once
// Who may see, move and erase which mark, as filters over (id, author) built from the state of
// the moment; the Eraser's step; and the queue of other people's marks that waits for the
// host's confirmation.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "client/src/tools/selected_item.hpp"

namespace client::tools {

// The inputs of every filter, copied when the filter is built.
struct AccessContext {
  std::string local_user;
  std::vector<std::string> blocked_users;
  std::set<std::string> private_ids;
  shared::markup_access::ScoreFilter filter;
  shared::markup_access::Role role = shared::markup_access::Role::Solo;
  bool muted = false;  // the current room is among the rooms the host chose not to be asked in
  uint64_t now_s = 0;
};

// What hides another person's private comment and a blocked author's marks from this user:
// owned copies of the local name, the blocked authors and the ids of the private comments.
struct PeerPrivateFilter {
  std::string local_user;
  std::vector<std::string> blocked_users;
  std::set<std::string> private_ids;
};

// The role of the local user: Solo outside a room, Host in a room they host, Guest otherwise.
shared::markup_access::Role role_for(bool in_room, bool is_host);
// Whole Unix seconds now (0 before the epoch).
uint64_t unix_now_s();

// Shown marks pass (others' private marks and blocked authors are never shown).
MarkFilter view_filter(const AccessContext& ctx);
// Shown marks the local user may move pass.
MarkFilter move_filter(const AccessContext& ctx);
// Shown marks that erasing would not refuse and that are not queued already.
MarkFilter erase_filter(const AccessContext& ctx, std::set<std::string> queued);
bool shows_markup(const AccessContext& ctx, std::string_view id, std::string_view author);
// Whether a selection's mark still exists and may be moved (and deleted) now; its author is read
// through `hits`.
bool may_move_selection(const AccessContext& ctx, const HitSearch& hits, const crdt::Doc& doc,
                        const SelectedItem& item);

// The marks waiting for the host's confirmation, and the question's two flags.
struct OwnerErase {
  std::vector<std::pair<SelectedItem, std::string>> pending_owner_erase;
  bool owner_erase_prompt = false;
  bool owner_erase_remember = false;  // "Don't show this again in this room"
  std::set<std::string> queued_ids() const;
  // The title of the question over the queue.
  std::string title() const;
};

// What the eraser and the confirmation act on besides the document. What they erase reaches a
// room at once, through `room_update`: the application sends the whole document then.
struct EraseTarget {
  crdt::Doc& doc;
  sidecar::SidecarState& state;
  // The search of the marks under the eraser, which also reads the authors of marks and removes
  // them (none: nothing is erased, at a point or by the confirmation).
  const HitSearch* hits = nullptr;
  // Drops every reference to an erased mark (the selection, the text being edited, the options
  // row's target, the magic pen's mark).
  std::function<void(const SelectedItem&)> forget_erased;
  // Refreshes the room's comment list after a comment was erased.
  std::function<void()> comments_changed;
  // Sends the erasure to the room at once; the question's answer sends it once, when at least one
  // mark was removed.
  std::function<void()> room_update;
  // Whether a covering tape this user sees lies under a point; unset, the document's tapes are
  // read here with the access rules.
  std::function<bool(std::uint16_t page, const HitPoint& at)> tape_down;
};

// Whether a covered tape that the user can see lies under the point (page fractions of the view)
// of a page W × H screen points at `scale`: such a tape protects the marks under it.
bool tape_down_at(const AccessContext& ctx, const crdt::Doc& doc, uint16_t page, const HitPoint& at);
// Whether a tape lies covered: its shared state is the covered one (a tape without a readable
// state is covered).
bool tape_covers(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view id);

enum class EraseOutcome : uint8_t { Nothing, Erased, Queued, Refused };

// The eraser at one point of one page: the mark under it that may be erased is erased at once,
// or queued for confirmation. Nothing while the question is open or the timeline shows the past.
EraseOutcome erase_at(const AccessContext& ctx, OwnerErase& queue, EraseTarget& target, uint16_t page,
                      const HitPoint& at);

// The end of an eraser press: a non-empty queue opens the question (once per press).
void end_erase_press(OwnerErase& queue);

// The answer "Erase": every queued mark still there is removed in one transaction (one room
// update); with the box ticked, the room is muted (`mute_room` is called). The queue empties.
// Returns how many marks were removed.
std::size_t confirm_owner_erase(OwnerErase& queue, EraseTarget& target, const std::function<void()>& mute_room);
// "Cancel" or Escape: the queue empties, nothing is erased, nothing is muted.
void cancel_owner_erase(OwnerErase& queue);

}  // namespace client::tools
