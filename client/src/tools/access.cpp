/*
 * Decides which marks the local user sees, may move or may erase, and carries out the eraser's
 * work on the document. The view, move and erase filters share one visibility test, to which the
 * last two add their own rule. `erase_at` removes a mark at once or queues it; `end_erase_press`
 * then opens the question, and `confirm_owner_erase` or `cancel_owner_erase` closes it and empties
 * the queue. Callbacks that tell the room or drop references run after the transaction has ended.
 */
#include "client/src/tools/access.hpp"

#include <chrono>
#include <string>

#include "base/src/hash.hpp"

#include "client/src/sync/moderation.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::tools {

namespace ma = shared::markup_access;

ma::Role role_for(bool in_room, bool is_host) {
  if (!in_room) return ma::Role::Solo;
  return is_host ? ma::Role::Host : ma::Role::Guest;
}

uint64_t unix_now_s() {
  const auto s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return s > 0 ? static_cast<uint64_t>(s) : 0;
}

namespace {

bool peer_visible(const AccessContext& c, std::string_view id, std::string_view author) {
  const bool is_private = c.private_ids.find(std::string(id)) != c.private_ids.end();
  if (ma::hidden_private(is_private, author, c.local_user)) return false;
  return !sync::moderation::is_blocked(c.blocked_users, author);
}

// What erasing a mark by `author` does for this user. A blank name is no one's: unnamed
// participants cannot be told apart, so a host without a name is asked about every mark and a
// guest without one erases nothing.
ma::EraseDecision erase_decision(const AccessContext& c, std::string_view author) {
  return ma::erase_decision(author, c.local_user, c.role, c.muted);
}

bool visible(const AccessContext& c, std::string_view id, std::string_view author) {
  return peer_visible(c, id, author) && c.filter.shows_mark(id, author, c.local_user, c.now_s);
}

}  // namespace

// The context is captured by copy, so the filter may outlive `ctx`. It also keeps the blocked list
// and time of that moment, and must be built anew to see later changes.
MarkFilter view_filter(const AccessContext& ctx) {
  return [c = ctx](std::string_view id, std::string_view author) { return visible(c, id, author); };
}

MarkFilter move_filter(const AccessContext& ctx) {
  return [c = ctx](std::string_view id, std::string_view author) {
    return visible(c, id, author) && ma::can_move(author, c.local_user, c.role);
  };
}

// Leaving out queued ids keeps an eraser dragged back over a waiting mark from queueing it twice.
MarkFilter erase_filter(const AccessContext& ctx, std::set<std::string> queued) {
  return [c = ctx, q = std::move(queued)](std::string_view id, std::string_view author) {
    if (!visible(c, id, author)) return false;
    if (erase_decision(c, author) == ma::EraseDecision::Refuse) return false;
    return q.find(std::string(id)) == q.end();
  };
}

bool shows_markup(const AccessContext& ctx, std::string_view id, std::string_view author) {
  return visible(ctx, id, author);
}

// The author is read from the document at each call. A mark that is gone has no author, which
// gives false, as does a transaction that cannot be opened.
bool may_move_selection(const AccessContext& ctx, const HitSearch& hits, const crdt::Doc& doc,
                        const SelectedItem& item) {
  auto txn = doc.transact();
  if (!txn) return false;
  const auto author = hits.author(*txn, item);
  if (!author) return false;
  return visible(ctx, item.id(), *author) && ma::can_move(*author, ctx.local_user, ctx.role);
}

std::set<std::string> OwnerErase::queued_ids() const {
  std::set<std::string> ids;
  for (const auto& [item, author] : pending_owner_erase) ids.insert(item.id());
  return ids;
}

// The title receives one author per queued mark, repeats included.
std::string OwnerErase::title() const {
  std::vector<std::string> authors;
  for (const auto& [item, author] : pending_owner_erase) authors.push_back(author);
  return ma::owner_erase_title(pending_owner_erase.size(), authors);
}

bool tape_down_at(const AccessContext& ctx, const crdt::Doc& doc, uint16_t page, const HitPoint& at) {
  namespace mt = shared::masking_tape;
  auto txn = doc.transact();
  if (!txn) return false;
  std::vector<mt::MaskingTapeData> tapes = tapes_on_page(*txn, page);
  // Tapes this user cannot see are dropped first, so a hidden tape does not block the eraser.
  std::erase_if(tapes, [&](const mt::MaskingTapeData& t) { return !visible(ctx, t.id, t.author); });
  // Screen sizes are divided by the scale to get page units. At scale 2, a width of 1200 becomes
  // 600 and the reach of 25 becomes 12.5.
  const float pw = at.W / at.scale, ph = at.H / at.scale;
  for (const auto& tape : tapes) {
    if (!mt::hit_part(tape, {at.x, at.y}, pw, ph, 25.0f / at.scale)) continue;
    if (tape_covers(doc, *txn, tape.id)) return true;
  }
  return false;
}

// A missing map, a missing entry, a value that is not bytes and bytes that do not decode all end
// as an empty state, which counts as covered.
bool tape_covers(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view id) {
  const auto states = doc.get_map("mask_states_map");
  const crdt::Value* v = states ? states->get(txn, id) : nullptr;
  const auto s = v && v->is_bytes() ? canvas::view_frame::decode_mask_state(v->as_bytes()) : std::nullopt;
  return !s || s->state == shared::masking_tape::MaskState::Down;
}

EraseOutcome erase_at(const AccessContext& ctx, OwnerErase& queue, EraseTarget& t, uint16_t page, const HitPoint& at) {
  if (queue.owner_erase_prompt || ctx.filter.cutoff_ms) return EraseOutcome::Nothing;
  // This test comes before the write transaction is opened, since `tape_down_at` opens a read
  // transaction of its own.
  if (t.tape_down ? t.tape_down(page, at) : tape_down_at(ctx, t.doc, page, at)) return EraseOutcome::Nothing;
  const MarkFilter filter = erase_filter(ctx, queue.queued_ids());
  if (!t.hits) return EraseOutcome::Nothing;
  auto txn = t.doc.transact_mut();
  if (!txn) return EraseOutcome::Nothing;
  // The search and the removal use the same transaction, so the mark found is the mark removed.
  const auto hit = t.hits->where(page, t.doc, *txn, filter, at);
  if (!hit) return EraseOutcome::Nothing;
  // A mark whose author cannot be read is judged as one with a blank name.
  const std::string author = t.hits->author(*txn, *hit).value_or(std::string());
  switch (erase_decision(ctx, author)) {
    case ma::EraseDecision::Refuse: return EraseOutcome::Refused;
    case ma::EraseDecision::Ask: queue.pending_owner_erase.emplace_back(*hit, author); return EraseOutcome::Queued;
    case ma::EraseDecision::Erase: break;
  }
  bool comment = false;
  {
    // Moving the transaction into this block ends it at the closing brace, so `room_update` below
    // sends a document that already lacks the mark.
    auto write = std::move(*txn);
    comment = t.hits->remove(write, t.state, *hit);
  }  // committed here
  if (t.room_update) t.room_update();
  if (t.forget_erased) t.forget_erased(*hit);
  if (comment && t.comments_changed) t.comments_changed();
  return EraseOutcome::Erased;
}

// The remember flag is reset when the question opens, so a tick from an earlier question does not
// carry over.
void end_erase_press(OwnerErase& queue) {
  if (!queue.pending_owner_erase.empty() && !queue.owner_erase_prompt) {
    queue.owner_erase_prompt = true;
    queue.owner_erase_remember = false;
  }
}

// The queue is emptied before anything can fail, so the question closes even when no transaction
// opens and 0 is returned. Muting does not depend on the removal either.
std::size_t confirm_owner_erase(OwnerErase& queue, EraseTarget& t, const std::function<void()>& mute_room) {
  auto pending = std::move(queue.pending_owner_erase);
  queue.pending_owner_erase.clear();
  queue.owner_erase_prompt = false;
  if (queue.owner_erase_remember && mute_room) mute_room();
  std::size_t removed = 0;
  bool comment = false;
  {
    auto opened = t.doc.transact_mut();
    if (!opened || !t.hits) return 0;
    auto txn = std::move(*opened);
    for (const auto& [item, author] : pending) {
      if (!t.hits->author(txn, item)) continue;  // gone already
      // `remove` stands left of `||` so that it still runs for later marks once `comment` is true.
      comment = t.hits->remove(txn, t.state, item) || comment;
      ++removed;
    }
  }  // committed here
  // The room hears of the erasure first; the references to the marks are dropped after.
  if (removed > 0 && t.room_update) t.room_update();
  // This covers the whole queue, including marks that were already gone, as references to those
  // may remain too.
  if (t.forget_erased)
    for (const auto& [item, author] : pending) t.forget_erased(item);
  if (comment && t.comments_changed) t.comments_changed();
  return removed;
}

void cancel_owner_erase(OwnerErase& queue) {
  queue.pending_owner_erase.clear();
  queue.owner_erase_prompt = false;
}

}  // namespace client::tools
