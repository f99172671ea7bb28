/*
 * Makes the start page's decisions as functions of their arguments, without drawing or stored
 * state: which rooms are listed and in what order, how labels and widths are derived, and how
 * typed names are compared. People's names are cleaned by trim and matched through invite_key or
 * ascii_iequal, which fold the case of ASCII letters only, while room codes go through code_key,
 * which works on Unicode. recent_rooms returns pointers into the list it is given, so that list
 * must stay alive and unchanged while they are used.
 */
#include "client/src/start_page/logic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <utf8proc.h>

#include "client/src/bidi/utf.hpp"

namespace client::start_page {
namespace {

bool is_blank(std::string_view s) { return trim(s).empty(); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Byte length of a UTF-8 white-space character at `i`, or 0; the separators of typed names.
std::size_t space_at(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The index must be below the size. Each longer form checks that its remaining bytes exist
  // before reading them, so a sequence cut off at the end counts as no space.
  unsigned char c = b(i);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  if (c == 0xc2 && i + 1 < s.size() && (b(i + 1) == 0x85 || b(i + 1) == 0xa0)) return 2;
  if (c == 0xe1 && i + 2 < s.size() && b(i + 1) == 0x9a && b(i + 2) == 0x80) return 3;
  if (c == 0xe2 && i + 2 < s.size()) {
    unsigned char c1 = b(i + 1), c2 = b(i + 2);
    if (c1 == 0x80 && (c2 <= 0x8a || c2 == 0xa8 || c2 == 0xa9 || c2 == 0xaf)) return 3;
    if (c1 == 0x81 && c2 == 0x9f) return 3;
  }
  if (c == 0xe3 && i + 2 < s.size() && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;
  return 0;
}

}  // namespace

std::string trim(std::string_view s) {
  std::size_t a = 0, e = s.size();
  while (a < e && space_at(s, a) > 0) a += space_at(s, a);
  // Trailing: only the ASCII and common multi-byte blanks, scanned from the start for safety.
  std::size_t last_non_space = a;
  // A space is recognised by its first byte, so the walk goes forwards; other characters pass one
  // byte at a time, as a continuation byte never starts a space. last_non_space is one past the
  // last kept byte: " ab c  " gives a = 1 and 5, hence "ab c".
  for (std::size_t i = a; i < e;) {
    std::size_t n = space_at(s, i);
    if (n > 0) {
      i += n;
    } else {
      ++i;
      last_non_space = i;
    }
  }
  return std::string(s.substr(a, last_non_space - a));
}

std::vector<const history::HistoryItem*> recent_rooms(const std::vector<history::HistoryItem>& items,
                                                      const Presence& presence) {
  std::vector<const history::HistoryItem*> out;
  for (const auto& it : items)
    if (it.item_type == history::ItemType::RemoteRoom && !it.archived) out.push_back(&it);
  auto present = [&](const history::HistoryItem* it) {
    auto f = presence.find(it->id);
    return f != presence.end() && !f->second.empty();
  };
  std::stable_sort(out.begin(), out.end(), [&](const history::HistoryItem* a, const history::HistoryItem* b) {
    // Rooms with someone present come first, then the most recently opened; the id settles equal
    // times.
    bool pa = present(a), pb = present(b);
    if (pa != pb) return pa;
    if (a->last_accessed != b->last_accessed) return a->last_accessed > b->last_accessed;
    return a->id < b->id;
  });
  return out;
}

int room_columns(float w) {
  // The sum fits columns of 230 with gaps of 12, so n of them need 242n - 12: a width of 472 gives
  // 2, 471 gives 1.
  int g = static_cast<int>(std::floor((w + 12) / 242));
  if (g <= 0) return 1;
  return std::min(g, 3);
}

std::string ago_text(std::uint64_t s) {
  if (s < 60) return "just now";
  if (s < 3600) return fmt::format("{}m ago", s / 60);
  if (s < 86400) return fmt::format("{}h ago", s / 3600);
  return fmt::format("{}d ago", s / 86400);
}

std::string room_status_line(const history::HistoryItem& item, const Presence& presence, std::uint64_t now) {
  auto f = presence.find(item.id);
  if (f != presence.end() && !f->second.empty()) return fmt::format("{} is waiting for you", f->second.front());
  std::string label;
  if (item.hosted) {
    label = "Your room";
  } else if (item.owner_name && !trim(*item.owner_name).empty()) {
    label = fmt::format("Owned by {}", trim(*item.owner_name));
  } else {
    label = "Shared with you";
  }
  // A last visit later than now counts as zero seconds ago; the unsigned subtraction would wrap.
  std::uint64_t s = now > item.last_accessed ? now - item.last_accessed : 0;
  return fmt::format("{} · {}", label, ago_text(s));
}

bool shows_resume_badge(const history::HistoryItem& item, std::uint64_t now) {
  if (item.last_accessed == 0) return false;
  std::uint64_t s = now > item.last_accessed ? now - item.last_accessed : 0;
  return s < 86400;
}

bool can_delete_for_everyone(const history::HistoryItem& item) { return item.hosted; }

std::string account_label(const api::Identity& id) {
  std::string email = trim(id.email);
  if (!email.empty()) {
    // The last @ starts the domain. An address in the relay domain is passed over for the display
    // name, then for the roster name.
    auto at = email.rfind('@');
    std::string_view domain =
        at == std::string::npos ? std::string_view(email) : std::string_view(email).substr(at + 1);
    if (!ascii_iequal(domain, kPrivateRelayDomain)) return email;
  }
  if (id.display_name && !trim(*id.display_name).empty()) return trim(*id.display_name);
  return id.roster_name();
}

float account_width(const api::Identity* id) {
  if (!id) return 249;
  std::string text = fmt::format("Signed in as {}", account_label(*id));
  // Counts characters by skipping UTF-8 continuation bytes and allows 8 points for each, an
  // estimate and not a measurement. "Signed in as Ann" has 16: 128 + 182 = 310.
  std::size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xc0) != 0x80) ++chars;
  return 8.0f * static_cast<float>(chars) + 90 + 84 + 8;
}

std::string elide_to_width(std::string_view text, float max_width, const MeasureText& measure) {
  if (measure(text) <= max_width) return std::string(text);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) starts.push_back(i);
  // Tries ever shorter prefixes, cut at character starts so that no UTF-8 sequence is split:
  // "Sonata" is tried as "Sonat…", then "Sona…". The ellipsis alone is returned even when it is
  // too wide.
  for (std::size_t k = starts.size(); k-- > 0;) {
    std::string candidate = std::string(text.substr(0, starts[k])) + "…";
    if (measure(candidate) <= max_width) return candidate;
  }
  return "…";
}

int avatar_colour_index(std::string_view username) {
  // 32-bit FNV-1a over the bytes, relying on unsigned wrap-around, so a name keeps its colour from
  // run to run. The name is hashed as given: another case may lead to another index from 0 to 4.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : username) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h % 5);
}

std::string invite_key(std::string_view name) {
  std::string t = trim(name);
  std::size_t a = 0;
  while (a < t.size() && t[a] == '@') ++a;
  std::string out = t.substr(a);
  for (char& c : out) c = lower(c);
  return out;
}

std::vector<std::string> parse_invite_input(std::string_view text) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::size_t start = 0, i = 0;
  // Empty pieces, such as the one between a comma and the space after it, are dropped, and so are
  // repeats: "Ann, @bob;ann" gives ann and bob.
  auto take = [&](std::size_t end) {
    std::string key = invite_key(text.substr(start, end - start));
    if (!key.empty() && seen.insert(key).second) out.push_back(key);
  };
  while (i < text.size()) {
    std::size_t n = (text[i] == ',' || text[i] == ';') ? 1 : space_at(text, i);
    if (n > 0) {
      take(i);
      i += n;
      start = i;
    } else {
      ++i;
    }
  }
  take(text.size());
  return out;
}

std::string invite_summary(std::size_t k, const std::vector<std::pair<std::string, std::string>>& failures) {
  std::string names;
  for (const auto& [name, reason] : failures) names += (names.empty() ? "" : ", ") + name;
  const char* noun = k == 1 ? "person" : "people";
  if (k >= 1 && failures.empty()) return fmt::format("Invited {} {}.", k, noun);
  if (k >= 1) return fmt::format("Invited {} {}, but not {}.", k, noun, names);
  if (failures.empty()) return "Nobody to invite.";
  // With nobody invited, a single failure is shown with its reason, several by name alone.
  if (failures.size() == 1) return fmt::format("{}: {}", failures[0].first, failures[0].second);
  return fmt::format("Could not invite {}.", names);
}

bool is_local_user(std::string_view name, std::string_view local_name, const std::optional<std::string>& user_name) {
  std::string n = trim(name);
  // A blank name matches nobody, even when the local name is blank too.
  if (n.empty()) return false;
  if (ascii_iequal(n, trim(local_name))) return true;
  return user_name && ascii_iequal(n, trim(*user_name));
}

std::vector<std::string> live_roster(const std::vector<std::string>& connected, std::string_view local_name,
                                     const std::optional<std::string>& user_name) {
  std::vector<std::string> out;
  bool me_listed = false;
  for (const auto& name : connected) {
    if (is_local_user(name, local_name, user_name)) {
      // The user is listed once, at the first match and spelled as local_name, or left out if that
      // is blank. Connected names Ann, me, ann, ME with the local name Me give Ann, Me.
      if (!me_listed && !is_blank(local_name)) {
        out.emplace_back(local_name);
        me_listed = true;
      }
      continue;
    }
    std::string t = trim(name);
    if (t.empty()) continue;
    bool dup = std::any_of(out.begin(), out.end(), [&](const std::string& o) { return ascii_iequal(o, t); });
    if (!dup) out.push_back(t);
  }
  return out;
}

namespace {

// A text's letters and digits in order, upper-cased: "kh-dz 42" and "KHDZ42" have one key.
std::u32string code_key(std::string_view text) {
  std::u32string key;
  for (char32_t c : bidi::to_u32(text)) {
    const utf8proc_category_t cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    const bool letter = cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_LO;
    const bool digit = cat >= UTF8PROC_CATEGORY_ND && cat <= UTF8PROC_CATEGORY_NO;
    if (letter || digit) key += bidi::to_upper_full(c);
  }
  return key;
}

}  // namespace

std::optional<std::string> room_display_name(const std::optional<std::string>& code,
                                             const std::vector<std::optional<std::string>>& names) {
  // A name that only repeats the code (in another case, with dashes or blanks) names nothing.
  const std::u32string code_letters = code ? code_key(*code) : std::u32string();
  for (const auto& n : names) {
    if (!n || is_blank(*n)) continue;
    // The empty check matters when there is no code, or one without letters and digits: a name
    // made only of symbols would otherwise equal it and be skipped.
    if (!code_letters.empty() && code_key(*n) == code_letters) continue;
    return trim(*n);
  }
  return std::nullopt;
}

std::string room_label(const history::HistoryItem& item) {
  if (item.name && !is_blank(*item.name)) return *item.name;
  return item.id;
}

std::vector<std::string> workshop_keys(const api::HostingWorkshop& w, bool waitlist) {
  std::vector<std::string> out;
  for (const auto& p : waitlist ? w.waitlisted : w.participants) {
    if (!p.username) continue;
    // The same key form as parse_invite_input returns, so the two lists can be compared directly.
    std::string k = invite_key(*p.username);
    if (!k.empty() && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  }
  return out;
}

}  // namespace client::start_page
