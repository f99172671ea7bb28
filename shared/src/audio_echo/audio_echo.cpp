/*
 * Turns takes and their notes into byte records and back, and works out what a viewer sees and may
 * do with them. Encoding appends fields through the put helpers, and decoding pulls the same
 * fields in the same order through a Reader that remembers its place, so the two sides must change
 * together. views_for_pin brings the rest together: it sorts takes by the time in their ids, then
 * fills titles, labels and permissions from the smaller functions. No state is kept between calls;
 * names, roles and the UTC offset come from the caller.
 */
#include "shared/src/audio_echo/audio_echo.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "base/src/uuid.hpp"

namespace shared::audio_echo {

namespace {

// Reads fields one after another from bytes it does not own. at_ never passes the end, so the
// subtractions for the remaining length cannot wrap. A failed read gives nullopt but may already
// have consumed a length, so callers stop at the first failure.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> u64() {
    if (bytes_.size() - at_ < 8) return std::nullopt;
    std::uint64_t v = 0;
    // Builds the value from the last byte down, which gives the same result on any host byte
    // order: bytes 01 02 and six zeros read as 513.
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[at_ + std::size_t(i)];
    at_ += 8;
    return v;
  }
  std::optional<std::span<const std::uint8_t>> run() {
    const auto n = u64();
    // The length is compared with what remains rather than added to at_, because a huge stored
    // length would overflow the sum and pass.
    if (!n || *n > bytes_.size() - at_) return std::nullopt;
    const auto out = bytes_.subspan(at_, std::size_t(*n));
    at_ += std::size_t(*n);
    return out;
  }
  std::optional<std::string> text() {
    const auto r = run();
    if (!r || !base::utf8_valid(*r)) return std::nullopt;
    return std::string(r->begin(), r->end());
  }
  std::optional<float> f32() {
    if (bytes_.size() - at_ < 4) return std::nullopt;
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes_[at_ + std::size_t(i)];
    at_ += 4;
    float v;
    // Copies the bit pattern, so NaN, infinite and negative values come through as stored;
    // take_label copes with them.
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // A bool or an option tag: one byte, 0 or 1.
  std::optional<bool> flag() {
    if (at_ >= bytes_.size() || bytes_[at_] > 1) return std::nullopt;
    return bytes_[at_++] == 1;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void put_run(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  put_u64(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}
void put_text(std::vector<std::uint8_t>& out, std::string_view s) {
  put_run(out, {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

// Names and notes are typed or pasted by people: a no-break or ideographic space is as blank as a
// plain one.
std::string_view trimmed(std::string_view s) { return base::trim_unicode_space(s); }

}  // namespace

std::vector<std::uint8_t> EchoTake::encode() const {
  std::vector<std::uint8_t> out;
  // The 28 bytes are three 8-byte lengths and the 4-byte float.
  out.reserve(28 + parent_id.size() + author.size() + audio_bytes.size());
  put_text(out, parent_id);
  put_text(out, author);
  std::uint32_t bits;
  std::memcpy(&bits, &duration_secs, 4);
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(bits >> (8 * i)));
  put_run(out, audio_bytes);
  return out;
}

std::optional<EchoTake> EchoTake::decode(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  EchoTake t;
  // Each field must be read before the next, and the first failure drops the whole record, so no
  // half-filled take gets out.
  auto parent = r.text();
  if (!parent) return std::nullopt;
  auto author = r.text();
  if (!author) return std::nullopt;
  const auto secs = r.f32();
  if (!secs) return std::nullopt;
  const auto audio = r.run();
  if (!audio) return std::nullopt;
  t.parent_id = std::move(*parent);
  t.author = std::move(*author);
  t.duration_secs = *secs;
  t.audio_bytes.assign(audio->begin(), audio->end());
  return t;
}

std::vector<std::uint8_t> TakeNote::encode() const {
  std::vector<std::uint8_t> out;
  out.push_back(reviewed ? 1 : 0);
  // The tag keeps an empty feedback text, written as tag 1 and length 0, apart from no feedback,
  // which is tag 0 alone.
  out.push_back(feedback ? 1 : 0);
  if (feedback) put_text(out, *feedback);
  return out;
}

std::optional<TakeNote> TakeNote::decode(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  TakeNote n;
  const auto reviewed = r.flag();
  if (!reviewed) return std::nullopt;
  const auto present = r.flag();
  if (!present) return std::nullopt;
  n.reviewed = *reviewed;
  if (*present) {
    auto text = r.text();
    if (!text) return std::nullopt;
    n.feedback = std::move(*text);
  }
  return n;
}

std::optional<std::string> decode_parent_id(std::span<const std::uint8_t> bytes) { return Reader(bytes).text(); }

bool is_new_for(std::string_view pin_author, std::string_view user, TakeRole role, const std::optional<TakeNote>& note) {
  // A Solo viewer gets no special treatment here and needs the author's name like a guest.
  // Trimming only decides whether the name is blank; the comparison uses the text as given, so
  // "Ann " does not match "Ann".
  const bool waits = role == TakeRole::Host || (!trimmed(user).empty() && user == pin_author);
  if (!waits) return false;
  return !note || !note->reviewed;
}

namespace {
bool blank(std::string_view s) { return trimmed(s).empty(); }
}  // namespace

bool can_record_take(std::string_view pin_author, std::string_view user) { return !blank(user) && user != pin_author; }

bool can_note_take(std::string_view pin_author, std::string_view user, TakeRole role) {
  // This is the same condition as in is_new_for. Keep them in step, so that a take shown as new is
  // one the viewer may mark as reviewed.
  return role == TakeRole::Host || (!blank(user) && user == pin_author);
}

bool can_delete_take(std::string_view take_author, std::string_view user, TakeRole role) {
  if (role != TakeRole::Guest) return true;
  return !blank(user) && user == take_author;
}

std::uint64_t created_at_ms(std::string_view take_id) {
  // The id's last 36 characters are the UUID; a longer id joins it with a hyphen. Only the
  // lower-case hyphenated form counts.
  if (take_id.size() < 36) return 0;
  // In a 40-character id the UUID starts at index 4, so index 3 must hold the hyphen.
  if (take_id.size() > 36 && take_id[take_id.size() - 37] != '-') return 0;
  const std::string_view u = take_id.substr(take_id.size() - 36);
  if (std::any_of(u.begin(), u.end(), [](char c) { return c >= 'A' && c <= 'F'; })) return 0;
  return base::uuid_v7_time_ms(u);
}

bool take_before(std::string_view a, std::string_view b) {
  // Ids without a time count as 0 and so come first. The text comparison settles equal times,
  // which keeps the order the same for everyone whatever order the takes arrive in.
  const std::uint64_t ta = created_at_ms(a), tb = created_at_ms(b);
  if (ta != tb) return ta < tb;
  return a < b;
}

std::string take_title(std::uint64_t index, std::string_view author) {
  const std::string_view who = trimmed(author);
  if (who.empty()) return fmt::format("Take {}", index + 1);
  return fmt::format("{}'s Take {}", who, index + 1);
}

std::optional<std::string> recorded_label(std::uint64_t created_ms, std::int32_t utc_offset_minutes) {
  if (created_ms == 0) return std::nullopt;
  // Whole minutes since 1970, shifted to local time; a negative offset can take an early time
  // below zero.
  const std::int64_t m = static_cast<std::int64_t>(created_ms / 60000) + utc_offset_minutes;
  // Rounds down for negative values too, where plain division would round toward zero. Minute 1
  // with offset -60 gives m = -59, d = -1 and minute_of_day = 1381, which prints as "Wed 11:01
  // PM".
  const std::int64_t d = m >= 0 ? m / 1440 : -((-m + 1439) / 1440);
  const std::int64_t minute_of_day = m - 1440 * d;
  // Day 0, 1 January 1970, was a Thursday, so the table starts there. The remainder below is
  // lifted to 0..6 because % keeps the sign of a negative day.
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  const auto day = static_cast<std::size_t>(((d % 7) + 7) % 7);
  const std::int64_t h24 = minute_of_day / 60, minute = minute_of_day % 60;
  // Hour 0 shows as 12 AM, 12 stays 12 PM and 15 becomes 3 PM.
  const std::int64_t h12 = h24 == 0 ? 12 : (h24 > 12 ? h24 - 12 : h24);
  return fmt::format("{} {}:{:02} {}", kDays[day], h12, minute, h24 < 12 ? "AM" : "PM");
}

std::string take_label(std::uint64_t created_ms, std::int32_t utc_offset_minutes, float duration_secs) {
  double secs = duration_secs;
  if (std::isnan(secs) || secs < 0) secs = 0;
  // The cap is the largest double below 2 to the 64th, so the cast below stays defined even for
  // infinity. Rounding comes before the split into minutes: 59.5 becomes 60 and prints as (1:00).
  secs = std::min(std::round(secs), 18446744073709549568.0);  // halves away from zero
  const auto s = static_cast<std::uint64_t>(secs);
  const std::string length = fmt::format("({}:{:02})", s / 60, s % 60);
  if (const auto when = recorded_label(created_ms, utc_offset_minutes)) return *when + " " + length;
  return length;
}

std::optional<std::string> clamp_feedback(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.empty()) return std::nullopt;
  // Count characters by their lead bytes: the text is valid UTF-8.
  std::size_t chars = 0, end = 0;
  // Stops at the lead byte of the character after the limit, so the last kept character retains
  // all its bytes. For 141 two-byte characters, end stops at 280 of 282.
  for (; end < t.size(); ++end) {
    if ((static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) continue;
    if (chars == kFeedbackChars) break;
    ++chars;
  }
  return std::string(t.substr(0, end));
}

TakePlan plan_add_take(const std::vector<std::pair<std::string, std::string>>& takes, std::string_view user) {
  // The empty braces give the default plan, Add with no replaced id.
  if (takes.size() < kTakesPerPin) return {};
  if (!blank(user)) {
    const std::string* oldest = nullptr;
    // The pointer refers to an id inside takes, not to a copy, and the id is copied into the plan
    // on return. With takes by Ann, Ben and Ann, a new one by Ann replaces her older one, while Cy
    // gets Full. A blank user skips this search, so takes with a blank author are not replaced.
    for (const auto& [id, author] : takes)
      if (author == user && (!oldest || take_before(id, *oldest))) oldest = &id;
    if (oldest) return {TakePlan::Kind::ReplaceOldest, *oldest};
  }
  return {TakePlan::Kind::Full, {}};
}

std::vector<EchoTakeView> views_for_pin(std::vector<std::pair<std::string, EchoTake>> takes,
                                        const std::map<std::string, TakeNote>& notes, std::string_view pin_author,
                                        std::string_view user, TakeRole role, std::int32_t utc_offset_minutes) {
  // Sorting must come first, because the index in the loop becomes the number in the title. The
  // numbers run across all authors, so Ann's second take can be "Ann's Take 3", and removing a
  // take renumbers those after it. The list is passed by value, so the caller's order stays as it
  // was.
  std::stable_sort(takes.begin(), takes.end(), [](const auto& a, const auto& b) { return take_before(a.first, b.first); });
  std::vector<EchoTakeView> out;
  out.reserve(takes.size());
  for (std::size_t k = 0; k < takes.size(); ++k) {
    auto& [id, take] = takes[k];
    // Without a note the view keeps reviewed false and no feedback, and is_new_for treats the take
    // as not yet reviewed.
    std::optional<TakeNote> note;
    if (auto n = notes.find(id); n != notes.end()) note = n->second;
    EchoTakeView v;
    v.id = id;
    v.parent_id = take.parent_id;
    v.author = take.author;
    v.recorded_at_ms = created_at_ms(id);
    v.title = take_title(k, take.author);
    v.label = take_label(v.recorded_at_ms, utc_offset_minutes, take.duration_secs);
    v.duration_secs = take.duration_secs;
    v.is_new = is_new_for(pin_author, user, role, note);
    v.can_delete = can_delete_take(take.author, user, role);
    v.can_note = can_note_take(pin_author, user, role);
    if (note) {
      v.reviewed = note->reviewed;
      v.feedback = note->feedback;
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace shared::audio_echo

namespace shared::audio_limits {

std::string countdown_label(float elapsed_secs) {
  // NaN is caught first because clamp would pass it through and the cast below would be undefined.
  // The cast drops the fraction, so 7.9 shows as 00:07, and 45 is held at 00:30.
  float e = std::isnan(elapsed_secs) ? 0.0f : std::clamp(elapsed_secs, 0.0f, kTakeLimitSecs);
  const auto s = static_cast<unsigned>(e);
  const auto limit = static_cast<unsigned>(kTakeLimitSecs);
  return fmt::format("{:02}:{:02} / {:02}:{:02}", s / 60, s % 60, limit / 60, limit % 60);
}

}  // namespace shared::audio_limits
