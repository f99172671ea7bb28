/*
 * Finds marks the local user has just finished and turns each into one room message. An observer
 * on the document collects touched keys in changed; announce drains them, reads the unseen ones
 * and lets LocalMarkWatch::observe pick those with a local author and a known position. The seen
 * set is what stops a mark from being announced twice. After a remote update, absorb has to run
 * before the next announce, so that the keys it brought count as seen. Leaving a room or meeting
 * another document drops all of this, and the next look primes again.
 */
#include "client/src/sync/markup_watch.hpp"

#include <algorithm>
#include <chrono>

#include "base/src/text_space.hpp"
#include "shared/src/rehearsal_timeline/rehearsal_timeline.hpp"

namespace client::sync::markup_flash {

const std::vector<std::pair<std::string_view, std::string_view>>& watched_maps() {
  // The maps of dated marks and their labels are the rehearsal timeline's, in its order.
  static const std::vector<std::pair<std::string_view, std::string_view>> maps = [] {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& k : shared::rehearsal_timeline::timeline_kinds()) out.emplace_back(k.map, k.label);
    return out;
  }();
  return maps;
}

// An unlisted map gives "Mark", and listen uses that answer to tell unwatched maps. A watched map
// must therefore not carry that label itself, or its changes would be ignored.
std::string_view kind_label(std::string_view map) {
  for (const auto& [m, label] : watched_maps())
    if (m == map) return label;
  return "Mark";
}

namespace {
// A text of the record codec at `at`: a u64 length, then the bytes.
std::optional<std::string> read_text(std::span<const uint8_t> b, std::size_t& at) {
  // at never passes the end of b, so the subtraction cannot wrap.
  if (b.size() - at < 8) return std::nullopt;
  uint64_t n = 0;
  // The length is little-endian: the bytes 05 00 00 00 00 00 00 00 mean 5.
  for (int i = 0; i < 8; ++i) n |= static_cast<uint64_t>(b[at + i]) << (8 * i);
  at += 8;
  // Compared with what is left instead of adding n to at, since a huge n would overflow the sum
  // and pass.
  if (n > b.size() - at) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(b.data() + at), static_cast<std::size_t>(n));
  at += static_cast<std::size_t>(n);
  return s;
}
}  // namespace

std::optional<std::string> mark_author(std::span<const uint8_t> record) {
  std::size_t at = 0;
  // The first text is the id, read only to move at past it. A record too short for both texts has
  // no author.
  if (!read_text(record, at)) return std::nullopt;
  return read_text(record, at);
}

uint64_t unix_now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

std::vector<LocalMark> LocalMarkWatch::observe(const std::vector<UnseenMark>& marks, std::string_view display_name,
                                               std::string_view user_name, const std::vector<std::string>& skip_ids,
                                               const MarkAnchor& anchor) {
  // Names compared as participants' names everywhere: trimmed, letter case aside.
  const auto local = [&](const std::string& who) {
    return (!base::is_blank(display_name) && base::same_participant_name(who, display_name)) ||
           (!base::is_blank(user_name) && base::same_participant_name(who, user_name));
  };
  // The old value is kept because the first call both primes the watch and records its marks
  // without reporting them.
  const bool was_primed = primed;
  primed = true;
  std::vector<LocalMark> out;
  for (const auto& m : marks) {
    if (seen.count(m.id)) continue;
    const bool skipped = std::find(skip_ids.begin(), skip_ids.end(), m.id) != skip_ids.end();
    if (was_primed && skipped) continue;  // looked at again once finished
    // Recorded before the author and anchor are checked, so a mark by someone else, or one whose
    // place cannot be found, is not examined again.
    seen.insert(m.id);
    if (!was_primed) continue;
    auto who = mark_author(m.bytes);
    if (!who || !local(*who)) continue;
    auto where = anchor ? anchor(m.map, m.bytes) : std::nullopt;
    if (!where) continue;
    out.push_back(LocalMark{std::string(kind_label(m.map)), where->second, where->first});
  }
  return out;
}

void MarkupArrivalWatch::listen(platform::crdt::Doc& doc) {
  // The address alone is not enough: a new document may be allocated where a freed one was, and
  // the client id tells them apart.
  if (changed && listened == &doc && listened_client == doc.client_id()) return;
  // Another document: what was known of the last one goes, and the next look primes anew.
  watch.seen.clear();
  watch.primed = false;
  // Replacing the map releases the old one, so an observer left in an earlier document finds its
  // weak pointer expired and does nothing.
  changed = std::make_shared<std::map<std::string, std::set<std::string>>>();
  listened = &doc;
  listened_client = doc.client_id();
  // Held weakly so that the observer neither keeps the keys alive after a reset nor writes to
  // freed memory if the document outlives the watch.
  std::weak_ptr<std::map<std::string, std::set<std::string>>> into = changed;
  doc.observe_after_transaction([into](const platform::crdt::ChangeSummary& summary, const std::optional<std::string>&) {
    auto keys = into.lock();
    if (!keys) return;
    for (const auto& [map, ids] : summary.maps)
      if (kind_label(map) != "Mark") (*keys)[map].insert(ids.begin(), ids.end());
  });
}

// A mark is new by not having been seen, not by its age: a stroke drawn for a long time is still
// announced once finished, so the time takes no part.
std::vector<shared::room_messages::MarkupArrivalFlash> MarkupArrivalWatch::announce(
    platform::crdt::Doc& doc, const std::string& room_code, const std::string& user, std::string_view user_name,
    const std::vector<std::string>& skip_ids, uint64_t /*now*/, const MarkAnchor& anchor) {
  // Without a room nothing is announced, and the reset makes the next room start with a priming
  // look.
  if (room_code.empty()) {
    reset();
    return {};
  }
  listen(doc);
  auto txn = doc.transact();
  // Without a transaction nothing is consumed: the changed keys stay for the next look.
  if (!txn) return {};
  if (!watch.primed) {
    // The first look only records what is there: joining announces nothing.
    for (const auto& [name, _] : watched_maps())
      if (auto map = doc.get_map(name))
        map->for_each(*txn, [&](std::string_view id, const platform::crdt::Value&) { watch.seen.emplace(id); });
    watch.primed = true;
    // The pass above has already put every existing mark in seen, so keys collected up to now have
    // nothing to add.
    changed->clear();
    return {};
  }
  if (changed->empty()) return {};
  std::vector<UnseenMark> candidates;
  for (const auto& [name, _] : watched_maps()) {
    auto at = changed->find(std::string(name));
    if (at == changed->end()) continue;
    auto map = doc.get_map(name);
    for (auto id = at->second.begin(); id != at->second.end();) {
      const bool skipped = std::find(skip_ids.begin(), skip_ids.end(), *id) != skip_ids.end();
      const platform::crdt::Value* value = nullptr;
      // Later edits to a seen mark cost no read: value stays null and the key is dropped below. A
      // key deleted from the map is dropped as well, even when it is in skip_ids.
      if (map && !watch.seen.count(*id)) {
        value = map->get(*txn, *id);
        ++marks_read;
      }
      if (value && value->is_bytes()) {
        auto b = value->as_bytes();
        candidates.push_back(UnseenMark{*id, std::string(name), std::vector<uint8_t>(b.begin(), b.end())});
      }
      // A mark still being drawn is looked at again once it is finished.
      id = skipped && value ? std::next(id) : at->second.erase(id);
    }
    // Emptied entries are removed so that the early return on an empty changed works at the next
    // look.
    if (at->second.empty()) changed->erase(at);
  }
  auto marks = watch.observe(candidates, user, user_name, skip_ids, anchor);
  std::vector<shared::room_messages::MarkupArrivalFlash> out;
  for (auto& m : marks)
    out.push_back({room_code, user, m.page_index, shared::room_messages::Point{m.pos.x, m.pos.y}, std::move(m.kind)});
  return out;
}

void MarkupArrivalWatch::absorb(const platform::crdt::Doc& doc, const std::vector<std::string>& skip_ids) {
  // Before priming there is nothing to absorb, as the first look records every mark anyway. Keys
  // gathered from another document are left alone.
  if (!watch.primed || !changed || listened != &doc) return;
  for (auto at = changed->begin(); at != changed->end();) {
    for (auto id = at->second.begin(); id != at->second.end();) {
      // Marks still being drawn stay in changed, so announce can find them once they are finished.
      // Every other key is taken as seen whoever made the mark, including a local one not yet
      // announced.
      if (std::find(skip_ids.begin(), skip_ids.end(), *id) != skip_ids.end()) {
        ++id;
        continue;
      }
      watch.seen.insert(*id);
      id = at->second.erase(id);
    }
    at = at->second.empty() ? changed->erase(at) : std::next(at);
  }
}

// Dropping changed also silences the observer, which holds it weakly. marks_read keeps counting
// across resets.
void MarkupArrivalWatch::reset() {
  watch.seen.clear();
  watch.primed = false;
  changed.reset();
  listened = nullptr;
  listened_client = 0;
}

}  // namespace client::sync::markup_flash
