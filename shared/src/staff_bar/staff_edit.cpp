/*
 * Makes notes and bars from the armed tool and applies edits to a bar. The main path is apply: it
 * changes a copy, keeps events and stems in step, and gives none when the edit is refused or
 * alters nothing, so the caller's bar stays as it was. Dragging a grip becomes a Resize passed
 * through apply, which puts it under the same limits. A newly placed bar is built directly from
 * the pen position and the armed settings.
 */
#include "shared/src/staff_bar/staff_edit.hpp"

#include <algorithm>
#include <cmath>

namespace shared::staff_bar {

namespace {

// Joins several lambdas into one callable, so std::visit picks the one matching the edit's type. A
// type that no lambda accepts does not compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

StaffEvent StaffArmed::event(std::int8_t step) const {
  StaffEvent e;
  e.value = value;
  e.dotted = dotted;
  if (!rest) e.heads.push_back(StaffHead{step, accidental});
  return e;
}

namespace edit {

// Sorts the heads by step, and refuses too many heads, a step out of range or two on one step,
// where sanitize would clamp or drop them. The event may already be changed when this gives false,
// so callers work on a copy they can discard.
bool tidy(StaffEvent& event) {
  if (event.heads.size() > kMaxHeads) return false;
  for (const StaffHead& h : event.heads)
    if (h.step < kLowestStep || h.step > kHighestStep) return false;
  std::stable_sort(event.heads.begin(), event.heads.end(),
                   [](const StaffHead& a, const StaffHead& b) { return a.step < b.step; });
  // Sorting has put equal steps side by side: 4, 2, 4 becomes 2, 4, 4 and is refused.
  for (std::size_t j = 1; j < event.heads.size(); ++j)
    if (event.heads[j].step == event.heads[j - 1].step) return false;
  return true;
}

std::optional<StaffBarData> apply(const StaffBarData& bar, const StaffEdit& edit) {
  namespace E = staff_edit;
  StaffBarData out = bar;
  // Stored stems may be shorter than the events, so they are widened to one entry each: three
  // events with {Up} become {Up, Auto, Auto}. Without this, inserting or erasing at an event's
  // index could fall outside the list.
  std::vector<Stem> stems(out.events.size(), Stem::Auto);
  for (std::size_t i = 0; i < stems.size() && i < bar.stems.size(); ++i) stems[i] = bar.stems[i];
  auto& ev = out.events;
  auto has_event = [&](std::size_t i) { return i < ev.size(); };
  auto has_head = [&](std::size_t i, std::size_t j) { return i < ev.size() && j < ev[i].heads.size(); };

  const bool done = std::visit(
      Overload{
          [&](const E::InsertEvent& e) {
            if (ev.size() >= kMaxEvents) return false;
            StaffEvent n = e.event;
            if (!tidy(n)) return false;
            // An index past the end appends.
            const std::size_t at = std::min(e.index, ev.size());
            ev.insert(ev.begin() + static_cast<std::ptrdiff_t>(at), std::move(n));
            stems.insert(stems.begin() + static_cast<std::ptrdiff_t>(at), Stem::Auto);
            return true;
          },
          [&](const E::AddHead& e) {
            if (!has_event(e.event)) return false;
            ev[e.event].heads.push_back(e.head);
            // Sorting can move the new head, so head indices taken before this edit may point to
            // another head afterwards. The same holds for SetStep.
            return tidy(ev[e.event]);
          },
          [&](const E::RemoveHead& e) {
            if (!has_head(e.event, e.head)) return false;
            auto& heads = ev[e.event].heads;
            heads.erase(heads.begin() + static_cast<std::ptrdiff_t>(e.head));
            // An event without heads reads as a rest, so removing the last head removes the event
            // and its stem instead of leaving a rest behind.
            if (heads.empty()) {
              ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(e.event));
              stems.erase(stems.begin() + static_cast<std::ptrdiff_t>(e.event));
            }
            return true;
          },
          [&](const E::RemoveEvent& e) {
            if (!has_event(e.event)) return false;
            ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(e.event));
            stems.erase(stems.begin() + static_cast<std::ptrdiff_t>(e.event));
            return true;
          },
          [&](const E::SetStep& e) {
            if (!has_head(e.event, e.head)) return false;
            ev[e.event].heads[e.head].step = e.step;
            return tidy(ev[e.event]);
          },
          [&](const E::MoveEvent& e) {
            if (e.from >= ev.size() || e.to >= ev.size() || e.from == e.to) return false;
            StaffEvent moved = std::move(ev[e.from]);
            const Stem stem = stems[e.from];
            ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(e.from));
            stems.erase(stems.begin() + static_cast<std::ptrdiff_t>(e.from));
            // The target index counts after the removal, so it is the event's final place: moving
            // 0 to 2 in A, B, C gives B, C, A. The stem travels along.
            ev.insert(ev.begin() + static_cast<std::ptrdiff_t>(e.to), std::move(moved));
            stems.insert(stems.begin() + static_cast<std::ptrdiff_t>(e.to), stem);
            return true;
          },
          [&](const E::SetValue& e) {
            if (!has_event(e.event)) return false;
            ev[e.event].value = e.value;
            return true;
          },
          [&](const E::SetDotted& e) {
            if (!has_event(e.event)) return false;
            ev[e.event].dotted = e.dotted;
            return true;
          },
          [&](const E::SetAccidental& e) {
            if (!has_head(e.event, e.head)) return false;
            ev[e.event].heads[e.head].accidental = e.accidental;
            return true;
          },
          [&](const E::MakeRest& e) {
            if (!has_event(e.event)) return false;
            ev[e.event].heads.clear();
            stems[e.event] = Stem::Auto;
            return true;
          },
          [&](const E::SetClef& e) {
            out.clef = e.clef;
            return true;
          },
          [&](const E::SetTime& e) {
            // An empty time is accepted and removes the time signature.
            if (e.time && !e.time->valid()) return false;
            out.time = e.time;
            return true;
          },
          [&](const E::SetColor& e) {
            out.color = e.color;
            return true;
          },
          [&](const E::Resize& e) {
            // Clamping does not catch a NaN, so values that are not finite are refused first.
            // MoveBy does the same.
            if (!std::isfinite(e.length) || !std::isfinite(e.space)) return false;
            out.length = std::clamp(e.length, kMinLength, kMaxLength);
            out.space = std::clamp(e.space, kMinSpace, kMaxSpace);
            return true;
          },
          [&](const E::MoveBy& e) {
            if (!std::isfinite(e.dx) || !std::isfinite(e.dy)) return false;
            // The position is a fraction of the page, so the bar's left end stays on it.
            out.pos[0] = std::clamp(out.pos[0] + e.dx, 0.0f, 1.0f);
            out.pos[1] = std::clamp(out.pos[1] + e.dy, 0.0f, 1.0f);
            return true;
          },
          [&](const E::SetStem& e) {
            // Rests and whole notes have no stem to set.
            if (!has_event(e.event) || ev[e.event].heads.empty() || ev[e.event].value == metronome::NoteValue::Whole)
              return false;
            stems[e.event] = e.stem;
            return true;
          },
      },
      edit);
  if (!done) return std::nullopt;
  while (!stems.empty() && stems.back() == Stem::Auto) stems.pop_back();
  // The trailing Auto entries added for editing are gone by now; otherwise the comparison below
  // would see a change in a bar whose stems were stored short.
  out.stems = std::move(stems);
  if (out == bar) return std::nullopt;
  return out;
}

std::optional<StaffBarData> drag_handle(const StaffBarData& bar, const StaffPart& grip, Vec2 point) {
  if (grip.kind == StaffPartKind::Length) return apply(bar, staff_edit::Resize{point[0], bar.space});
  if (grip.kind == StaffPartKind::Scale) {
    // The space is a quarter of the height above the point's origin: y = -32 gives 8.
    const float v = -point[1] / 4;
    if (!std::isfinite(v)) return std::nullopt;
    const float space = std::clamp(v, kMinSpace, kMaxSpace);
    // The length scales with the space to keep the proportions: from space 6 and length 180, space
    // 8 asks for 240, which Resize then holds to its limits. The floor avoids dividing by zero.
    const float length = space * bar.length / std::max(bar.space, 0.01f);
    return apply(bar, staff_edit::Resize{length, space});
  }
  return std::nullopt;
}

StaffBarData placed(std::string_view id, std::string_view author, std::uint16_t page_index,
                    std::optional<float> drag_end, Vec2 point, Vec2 page_size, const StaffArmed& armed) {
  const float x = point[0];
  float start = x, length;
  // A drag shorter than kMinLength counts as a tap. A real drag may run either way, as the bar
  // starts at the smaller x.
  if (drag_end && std::fabs(*drag_end - x) >= kMinLength) {
    start = std::min(x, *drag_end);
    const float span = std::fabs(*drag_end - x);
    length = std::isfinite(span) ? std::min(span, kMaxLength) : 180.0f;
  } else {
    // A tap takes the room up to 6 before the right edge, at most 180: at x = 500 on a page 600
    // wide that is 94, unless kMinLength is more.
    length = std::clamp(page_size[0] - x - 6, kMinLength, 180.0f);
  }
  StaffBarData b;
  b.id = std::string(id);
  b.author = std::string(author);
  b.page_index = page_index;
  // Stored relative to the page size; the floor of 1 avoids dividing by zero on an empty page.
  b.pos = {start / std::max(page_size[0], 1.0f), point[1] / std::max(page_size[1], 1.0f)};
  b.length = length;
  b.space = std::isfinite(armed.space) ? std::clamp(armed.space, kMinSpace, kMaxSpace) : 6.0f;
  b.clef = armed.clef;
  b.color = armed.color;
  if (armed.time && armed.time->valid()) b.time = armed.time;
  return b;
}

}  // namespace edit

}  // namespace shared::staff_bar
