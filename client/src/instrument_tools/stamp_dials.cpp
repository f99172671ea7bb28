/*
 * Turns presses and pointer offsets into a fingering value and stores the chosen stamp. One state
 * machine serves the three fingering tools: it goes from Idle through Pressed to Open, and a
 * release picks by the direction from the press point. The step only reports a choice; writing it
 * is a separate call. Offsets have y growing downwards, which fixes how angles map to directions.
 */
#include "client/src/instrument_tools/stamp_dials.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "base/src/uuid.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::instrument_tools {

// A refusal ends the program, so callers need no error path. The transaction lives as long as the
// returned value, which must go out of scope before another write is opened.
platform::crdt::TransactionMut open_write(StampTarget& t, const char* what, const char* done) {
  auto txn = t.doc.transact_mut();
  if (!txn) {
    std::fprintf(stderr, "%s was %s while the annotation document was borrowed\n", what, done);
    std::abort();
  }
  return std::move(*txn);
}

namespace {

// Angles are taken in double precision from the single-precision offsets, so that a sector
// boundary falls where its exact angle says.
constexpr double kDeg = 180.0 / std::numbers::pi;

double length(Vec2 d) { return std::hypot(static_cast<double>(d[0]), static_cast<double>(d[1])); }
Vec2 minus(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }

bool fingering_tool(ToolType t) {
  return t == ToolType::ZorvStamp || t == ToolType::LhStamp || t == ToolType::StringStamp;
}

// The value for a press let go before the dial opens. For ZorvStamp it is P, although releasing
// the open dial near its centre places nothing.
uint8_t tap_value(ToolType t) {
  switch (t) {
    case ToolType::LhStamp: return static_cast<uint8_t>(model::LhFinger::F0);
    case ToolType::StringStamp: return static_cast<uint8_t>(model::StringNumber::S1);
    default: return static_cast<uint8_t>(model::ZorvFinger::P);
  }
}

uint8_t secondary_value(ToolType t) {
  switch (t) {
    case ToolType::LhStamp: return static_cast<uint8_t>(model::LhFinger::X);
    case ToolType::StringStamp: return static_cast<uint8_t>(model::StringNumber::X);
    default: return static_cast<uint8_t>(model::ZorvFinger::X);
  }
}

// Called only for tools fingering_tool has admitted, so the default case is the string dial.
std::optional<uint8_t> release_value(ToolType t, Vec2 d) {
  switch (t) {
    case ToolType::ZorvStamp:
      if (auto f = zorv_pick(d)) return static_cast<uint8_t>(*f);
      return std::nullopt;
    case ToolType::LhStamp:
      if (auto f = lh_pick(d)) return static_cast<uint8_t>(*f);
      return std::nullopt;
    default:
      if (auto n = string_pick(d)) return static_cast<uint8_t>(*n);
      return std::nullopt;
  }
}

}  // namespace

Quadrant quadrant_of(Vec2 d) {
  // With y downwards, straight up is -90 degrees. Each range includes its lower bound and not its
  // upper; Left is the remainder because it spans the jump from 180 to -180. An offset of (3, -10)
  // gives about -73 and so Up.
  const double a = std::atan2(static_cast<double>(d[1]), static_cast<double>(d[0])) * kDeg;
  if (a >= -135.0 && a < -45.0) return Quadrant::Up;
  if (a >= -45.0 && a < 45.0) return Quadrant::Right;
  if (a >= 45.0 && a < 135.0) return Quadrant::Down;
  return Quadrant::Left;
}

int sixth_of(Vec2 d) {
  // Adding 90 puts zero at the top, and the sixths then run clockwise. (10, 0) gives 90 and sixth
  // 1; (-10, 0) gives 270 and sixth 4.
  double b = std::fmod(std::atan2(static_cast<double>(d[1]), static_cast<double>(d[0])) * kDeg + 90.0, 360.0);
  // fmod keeps the sign, so directions just left of the top come out negative: (-1, -10) gives
  // about -5.7, becomes 354.3 and lands in sixth 5.
  if (b < 0) b += 360.0;
  const int k = static_cast<int>(std::floor(b / 60.0));
  // Adding 360 to a tiny negative angle can round to exactly 360, which would make a seventh
  // sector; the cap keeps the result within 0 to 5.
  return k > 5 ? 5 : k;
}

std::optional<model::ZorvFinger> zorv_pick(Vec2 d) {
  if (length(d) < 10.0f) return std::nullopt;
  switch (quadrant_of(d)) {
    case Quadrant::Up: return model::ZorvFinger::P;
    case Quadrant::Right: return model::ZorvFinger::I;
    case Quadrant::Down: return model::ZorvFinger::M;
    case Quadrant::Left: return model::ZorvFinger::A;
  }
  return std::nullopt;
}

std::optional<model::LhFinger> lh_pick(Vec2 d) {
  // Near the origin the direction is not read and F0 is taken, so unlike the zorv dial this one
  // has a value for a release at its centre.
  if (length(d) < 5.0f) return model::LhFinger::F0;
  switch (quadrant_of(d)) {
    case Quadrant::Up: return model::LhFinger::F1;
    case Quadrant::Right: return model::LhFinger::F2;
    case Quadrant::Down: return model::LhFinger::F3;
    case Quadrant::Left: return model::LhFinger::F4;
  }
  return std::nullopt;
}

std::optional<model::StringNumber> string_pick(Vec2 d) {
  if (length(d) < 5.0f) return model::StringNumber::S1;
  // The sixth is cast directly, so the enum values 0 to 5 must follow the dial clockwise from the
  // top.
  return static_cast<model::StringNumber>(sixth_of(d));
}

FingeringStep fingering_dial_step(ToolType tool, const PageToolInput& in, const PointerFrame& pf, const tools::PageGui& gui, bool has_selection,
                                  StampDialState& dial, std::FILE* trace) {
  FingeringStep out;
  if (!fingering_tool(tool)) return out;
  const auto& r = in.response;
  // A release anywhere in the frame counts, not only one on this page's response, so a drag that
  // ends elsewhere can still close the dial.
  const bool released = pf.any_released || r.drag_stopped;
  if (tool == ToolType::ZorvStamp && trace && (pf.any_released || pf.any_click || pf.secondary_button_clicked)) {
    std::fprintf(trace,
                 "[RELEASE DEBUG] page=%u, res_clicked=%s, res_sec_clicked=%s, any_click=%s, sec_btn_clicked=%s, "
                 "long_touch=%s\n",
                 static_cast<unsigned>(in.page), r.clicked ? "true" : "false", r.secondary_clicked ? "true" : "false",
                 pf.any_click ? "true" : "false", pf.secondary_button_clicked ? "true" : "false",
                 r.long_touched ? "true" : "false");
  }
  // This gates the secondary stamp and the start of a press only; a dial already under way carries
  // on if a selection appears.
  const bool free = !has_selection && !in.over_own_kind;
  if ((r.long_touched || r.secondary_clicked) && free) {
    auto at = r.press_origin ? r.press_origin : (r.interact_pos ? r.interact_pos : r.hover_pos);
    if (at) out.place = FingeringChoice{tool, secondary_value(tool), *at};
    // Reset even when no point was found, so that a long touch that began as a press does not go
    // on to open the dial as well.
    dial.phase = DialPhase::Idle;
    return out;
  }
  const auto pointer = r.interact_pos ? r.interact_pos : r.hover_pos;
  if (!pointer) return out;
  // The page reports a click only when the button goes up, so a plain click begins the press
  // after its release: nothing is placed in that frame, the dial opens under the click 75 ms later
  // and the next release picks from it. A drag start is a press that picks in one gesture.
  const bool press = r.drag_started || r.any_click();
  if (dial.phase == DialPhase::Idle) {
    if (press && free) {
      auto origin = in.press_point();
      if (!origin) return out;
      dial.phase = DialPhase::Pressed;
      dial.origin = *origin;
      dial.page = in.page;
      dial.started = gui.now_s;
    }
    return out;
  }
  if (dial.page != in.page) return out;
  const Vec2 d = minus(*pointer, dial.origin);
  if (dial.phase == DialPhase::Pressed) {
    // Either distance or time opens the dial, and the code then falls through. A quick flick
    // released in the frame it crosses kOpenDistance therefore picks by direction instead of
    // counting as a tap.
    if (length(d) >= kOpenDistance || elapsed(dial.started, gui.now_s, kOpenDelay)) {
      dial.phase = DialPhase::Open;
    } else {
      if (released) {
        out.place = FingeringChoice{tool, tap_value(tool), dial.origin};
        dial.phase = DialPhase::Idle;
      }
      return out;
    }
  }
  // The delay runs from the press, not from the opening, so a gesture finished sooner places its
  // stamp without the dial being painted.
  if (elapsed(dial.started, gui.now_s, kPaintDelay)) out.paint = DialPaint{tool, dial.origin, d};
  if (released) {
    if (auto v = release_value(tool, d)) out.place = FingeringChoice{tool, *v, dial.origin};
    dial.phase = DialPhase::Idle;
  }
  return out;
}

std::string place_fingering_stamp(StampTarget& t, ToolType tool, uint16_t page, Vec2 pos, uint8_t value,
                                  std::string_view string_prefix) {
  if (!fingering_tool(tool)) return {};
  const std::string text = t.new_id ? t.new_id() : base::uuid_v7();
  std::string id;
  {
    auto txn = open_write(t, "a fingering stamp");
    // The lambda captures id by reference, so each branch has to set id before calling fill;
    // otherwise the record would carry an empty id.
    const auto fill = [&](auto& rec) {
      rec.id = id;
      rec.author = t.local_user;
      rec.page_index = page;
      rec.pos = pos;
      rec.color = t.color;
      rec.size = t.size;
    };
    if (tool == ToolType::ZorvStamp) {
      id = "zorv-" + text;
      model::ZorvStampData s;
      fill(s);
      s.finger = static_cast<model::ZorvFinger>(value);
      tools::write_record(txn, t.state, tools::kinds::zorv, id, s);
      if (t.last_placed) *t.last_placed = tools::SelectedItem{tools::selected::ZorvStamp{id}};
    } else if (tool == ToolType::LhStamp) {
      id = "lh-" + text;
      model::LhStampData s;
      fill(s);
      s.finger = static_cast<model::LhFinger>(value);
      tools::write_record(txn, t.state, tools::kinds::lh, id, s);
      if (t.last_placed) *t.last_placed = tools::SelectedItem{tools::selected::LhStamp{id}};
    } else {
      id = std::string(string_prefix) + text;
      model::StringStampData s;
      fill(s);
      s.number = static_cast<model::StringNumber>(value);
      tools::write_record(txn, t.state, tools::kinds::string_stamp, id, s);
      if (t.last_placed) *t.last_placed = tools::SelectedItem{tools::selected::StringStamp{id}};
    }
  }
  // Runs after the block above has closed the transaction, so the stamp is already in the document
  // and no write is held open here.
  if (t.broadcast) t.broadcast();
  return id;
}

}  // namespace client::instrument_tools
