#include "shared/src/staff_bar/staff_bar.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <algorithm>
#include <charconv>

#include "base/src/codec.hpp"
#include "base/src/text_space.hpp"

namespace shared::staff_bar {

namespace older_bars {

// A record of this file only; a named namespace, since the compile-time field check needs
// a type with linkage.
struct StaffBarNoStems {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0.0f, 0.0f};
  float length = 0;
  float space = 0;
  Clef clef = Clef::Treble;
  std::optional<TimeSig> time;
  std::vector<StaffEvent> events;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 0};
  TESSALINE_RECORD(StaffBarNoStems, id, author, page_index, pos, length, space, clef, time, events, color)
};

}  // namespace older_bars

namespace {

std::optional<std::uint8_t> read_u8(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  unsigned v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size() || v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// At most 64 events and no more stems than events, at most 6 heads an event, sorted by step with
// no two on one step, every step in -6..14.
void within_bounds(StaffBarData& out) {
  if (out.events.size() > kMaxEvents) out.events.resize(kMaxEvents);
  for (StaffEvent& e : out.events) {
    for (StaffHead& h : e.heads) h.step = std::clamp(h.step, kLowestStep, kHighestStep);
    std::stable_sort(e.heads.begin(), e.heads.end(),
                     [](const StaffHead& a, const StaffHead& b) { return a.step < b.step; });
    e.heads.erase(std::unique(e.heads.begin(), e.heads.end(),
                              [](const StaffHead& a, const StaffHead& b) { return a.step == b.step; }),
                  e.heads.end());
    if (e.heads.size() > kMaxHeads) e.heads.resize(kMaxHeads);
  }
  if (out.stems.size() > out.events.size()) out.stems.resize(out.events.size());
}

// The fields of a bar before stems existed.
using older_bars::StaffBarNoStems;

// Whether the value under the cursor is an object's member (its key just before it) rather than
// an array's element.
bool is_member_value(base::json::Cursor& c) {
  const std::size_t at = c.position();
  if (at == 0) return false;
  c.rewind(at - 1);
  const bool keyed = c.kind() == base::json::Tok::key;
  c.rewind(at);
  return keyed;
}

}  // namespace

bool TimeSig::is_valid(std::uint8_t num, std::uint8_t den) {
  return num >= 1 && num <= 16 && (den == 1 || den == 2 || den == 4 || den == 8 || den == 16);
}

std::optional<TimeSig> TimeSig::parse(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // White space as Unicode has it: a no-break space typed or pasted around a number is a blank.
  auto num = read_u8(base::trim_unicode_space(text.substr(0, slash)));
  auto den = read_u8(base::trim_unicode_space(text.substr(slash + 1)));
  if (!num || !den || !is_valid(*num, *den)) return std::nullopt;
  return TimeSig{*num, *den};
}

bool StaffBarData::tessaline_json_field(base::json::Cursor& c, StaffBarData& out, std::string_view) {
  // A "stems" key holds a list of stems or fails the bar; only the array form's last value, which
  // bars written before stems existed lack, falls back on none.
  if (is_member_value(c)) return base::json::get(c, out.stems);
  base::json::read_or(c, out.stems, std::vector<Stem>{});
  return true;
}

std::string TimeSig::label() const { return std::to_string(num) + "/" + std::to_string(den); }

std::uint32_t ticks(metronome::NoteValue value, bool dotted) {
  const std::uint32_t base = 13440u >> static_cast<unsigned>(value);
  return dotted ? base + base / 2 : base;
}

StaffBarData StaffBarData::sanitized() const {
  StaffBarData out = *this;
  out.sanitize();
  return out;
}

void StaffBarData::sanitize() {
  StaffBarData& out = *this;
  within_bounds(out);
  while (!out.stems.empty() && out.stems.back() == Stem::Auto) out.stems.pop_back();
  if (out.time && !out.time->valid()) out.time.reset();
}

base::Result<StaffBarData> decode_staff_bar(std::span<const std::uint8_t> bytes) {
  auto full = base::decode_lenient<StaffBarData>(bytes);
  if (full) return full;
  std::size_t used = 0;
  auto old = base::decode_prefix<StaffBarNoStems>(bytes, used);
  if (!old) return full;  // the damage lies before the stems
  StaffBarData out;
  auto& o = *old;
  out.id = std::move(o.id);
  out.author = std::move(o.author);
  out.page_index = o.page_index;
  out.pos = o.pos;
  out.length = o.length;
  out.space = o.space;
  out.clef = o.clef;
  out.time = o.time;
  out.events = std::move(o.events);
  out.color = o.color;
  return out;
}

}  // namespace shared::staff_bar
