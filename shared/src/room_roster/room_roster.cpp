/*
 * Compares each full list of names with the one before and turns the difference into at most one
 * notice. Names are matched by a trimmed, lower-case key, while notices show the trimmed spelling.
 * The tracker marks the first list after construction or a reset, which lets from_change word it
 * as a connection instead of a join. The label, pulse and rise functions keep no state.
 */
#include "shared/src/room_roster/room_roster.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "shared/src/unicode/properties.hpp"

namespace shared::room_roster {

namespace {

// Works on code points, since a white space character can take several bytes in UTF-8 (U+3000
// takes three).
std::string trimmed(std::string_view s) {
  auto cps = unicode::code_points(s);
  std::size_t b = 0, e = cps.size();
  while (b < e && u_isUWhiteSpace(static_cast<UChar32>(cps[b]))) ++b;
  while (e > b && u_isUWhiteSpace(static_cast<UChar32>(cps[e - 1]))) --e;
  std::string out;
  for (std::size_t i = b; i < e; ++i) base::append_utf8(out, cps[i]);
  return out;
}

}  // namespace

std::string roster_key(std::string_view name) { return unicode::lower(trimmed(name)); }

RosterChange RosterTracker::apply(const std::vector<std::string>& names) {
  RosterChange change;
  std::map<std::string, std::string> next;
  for (const auto& raw : names) {
    std::string name = trimmed(raw);
    if (name.empty()) continue;
    std::string key = roster_key(name);
    // The first spelling of a key wins: "Ann" followed by "ANN " gives one member, "Ann". A known
    // member listed in other capitals neither joins nor leaves, but is stored with the new
    // spelling.
    if (next.count(key)) continue;
    if (!members.count(key)) change.joined.push_back(name);
    next.emplace(std::move(key), std::move(name));
  }
  for (const auto& [key, name] : members)
    if (!next.count(key)) change.left.push_back(name);
  // Even an empty list seeds the tracker, so people in the next list count as ordinary joiners.
  change.first = !seeded;
  seeded = true;
  members = std::move(next);
  return change;
}

namespace {
std::string connected_text(std::string_view room_label) { return fmt::format("Connected to {}", room_label); }
}  // namespace

std::optional<ParticipantNotice> ParticipantNotice::from_change(const RosterChange& change,
                                                                const std::function<bool(std::string_view)>& is_local,
                                                                std::string_view room_label) {
  auto others = [&](const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names)
      if (!is_local || !is_local(n)) out.push_back(n);
    return out;
  };
  auto joined = others(change.joined);
  auto left = others(change.left);
  // Joins take precedence: when one change holds both, the departures get no notice.
  if (!joined.empty()) {
    if (change.first)
      return ParticipantNotice{connected_text(room_label), "Live sync active", NoticeKind::Connected};
    return ParticipantNotice{fmt::format("{} joined the stand", people(joined)), "Live sync active", NoticeKind::Joined};
  }
  if (!left.empty()) return ParticipantNotice{fmt::format("{} left the stand", people(left)), std::nullopt, NoticeKind::Left};
  return std::nullopt;
}

std::string room_label(const std::optional<std::string>& room_name, std::string_view room_code) {
  if (room_name) {
    std::string t = trimmed(*room_name);
    if (!t.empty()) return t;
  }
  return fmt::format("room {}", room_code);
}

std::optional<std::string> named_connected_text(std::string_view shown, std::string_view room_code,
                                                const std::optional<std::string>& room_name) {
  // Rebuilds the code-only text and compares it whole, so a join or leave notice is not replaced.
  if (shown != connected_text(room_label(std::nullopt, room_code))) return std::nullopt;
  std::string named = connected_text(room_label(room_name, room_code));
  if (named == shown) return std::nullopt;
  return named;
}

std::string people(const std::vector<std::string>& names) {
  if (names.size() == 1) return names[0];
  if (names.size() == 2) return fmt::format("{} and {}", names[0], names[1]);
  return fmt::format("{} people", names.size());
}

// Written as a negated range so that NaN also gives no pulse. Halfway, at t = 0.9, the dot radius
// is 4, the ring radius 8 and the alpha 90.
std::optional<RoomPulse> room_pulse(double t) {
  if (!(t >= 0 && t < 1.8)) return std::nullopt;
  double p = t / 1.8, q = 1 - p;
  double alpha = std::min(std::round(180 * q), 255.0);
  return RoomPulse{static_cast<float>(3.5 + q), static_cast<float>(4 + 8 * p), static_cast<std::uint8_t>(alpha)};
}

// Falls linearly from 6 to 0 over the first 0.2 of t: 3 at 0.1, and 0 from 0.2 on.
float toast_rise(double t) { return static_cast<float>(6 * (1 - std::min(std::max(t / 0.2, 0.0), 1.0))); }

}  // namespace shared::room_roster
