#include "client/src/tools/ink.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/src/uuid.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::tools {

namespace {

bool draws_ink(ToolType t) { return t == ToolType::Pen || t == ToolType::Highlighter || t == ToolType::MagicPen; }

std::string fresh_id(const InkTarget& t) { return t.new_id ? t.new_id() : base::uuid_v7(); }

void mark_changed(InkTarget& t) {
  if (t.in_room && t.doc_changed) *t.doc_changed = true;
}

void write_stroke(InkTarget& t, const model::StrokeData& s, bool live) {
  auto txn = live ? t.doc.transact_mut(kLiveDrawOrigin) : t.doc.transact_mut();
  if (!txn) return;
  auto map = txn->get_or_insert_map("strokes_map");
  map.insert(*txn, s.id, crdt::Value::bytes(canvas::view_frame::encode(s)));
}

void remove_live(InkTarget& t, const std::string& id) {
  auto txn = t.doc.transact_mut(kLiveDrawOrigin);
  if (!txn) return;
  if (auto map = t.doc.get_map("strokes_map")) map->remove(*txn, id);
}

// Stores a finished stroke: the live entry goes first, then one ordinary insertion.
void commit_stroke(InkTarget& t, InkState& ink, model::StrokeData s) {
  if (t.in_room)
    remove_live(t, s.id);
  else
    t.state.strokes.insert_or_assign(s.id, canvas::view_frame::store(s));
  write_stroke(t, s, false);
  mark_changed(t);
  ink.last_placed = s.id;
  if (t.selection) *t.selection = SelectedItem{selected::Stroke{s.id}};
}

InkStyle style_for(ToolType tool, const InkTarget& t) {
  if (tool != ToolType::Highlighter) return t.pen;
  InkStyle s = t.highlighter;
  s.thickness = std::isnan(s.thickness) ? 6.0f : std::max(s.thickness, 6.0f);
  return s;
}

float screen_distance(Vec2 a, Vec2 b, float w, float h) { return std::hypot((a[0] - b[0]) * w, (a[1] - b[1]) * h); }

float positive_or_one(float v) { return v > 0 ? v : 1; }

std::vector<Vec2> to_normalised(const shared::smart_ink::Points& pts, float w, float h) {
  const float sw = positive_or_one(w), sh = positive_or_one(h);
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back({p[0] / sw, p[1] / sh});
  return out;
}

// The points a finished Magic Pen stroke keeps: the recognised shape when snapping is on, else
// the smoothed line when smoothing is on, else the raw points.
std::vector<Vec2> finish_smart(SmartInkStroke& smart, const shared::smart_ink::SmartInkSettings& settings, double now,
                               float w, float h) {
  const auto shape = smart.engine.end(std::nullopt, now);
  shared::smart_ink::Points local;
  local.reserve(smart.raw.size());
  for (const auto& p : smart.raw) local.push_back({p[0] * w, p[1] * h});
  const auto result = shared::smart_ink::process(local, true, false, shape, settings);
  if (result == local) return smart.raw;
  return to_normalised(result, w, h);
}

}  // namespace

SmartInkStroke::SmartInkStroke(const shared::smart_ink::SmartInkSettings& settings, Vec2 local, double t)
    : engine(settings), last_seen(local) {
  engine.begin({local[0], local[1]}, t);
}

void SmartInkStroke::track(Vec2 local, double t) {
  if (local == last_seen) return;
  last_seen = local;
  engine.move_to({local[0], local[1]}, t);
}

bool SmartInkStroke::sync_preview(model::StrokeData& stroke, float w, float h) {
  const auto& shape = engine.shape();
  if (!shape) {
    if (!previewing) return false;
    stroke.points = raw;
    previewing = false;
    return true;
  }
  if (previewing) return false;
  stroke.points = to_normalised(shape->points(), w, h);
  previewing = true;
  return true;
}

bool InkState::straight(ToolType tool) const {
  switch (tool) {
    case ToolType::Pen: return straight_pen;
    case ToolType::Highlighter: return straight_highlighter;
    case ToolType::MagicPen: return straight_magic_pen;
    default: return false;
  }
}

Vec2 snap_45(Vec2 first, Vec2 end, float w, float h) {
  const float dx = (end[0] - first[0]) * w, dy = (end[1] - first[1]) * h;
  const float len = std::hypot(dx, dy);
  const double step = std::numbers::pi / 4;
  const double a = std::round(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) / step) * step;
  const float sx = w != 0 ? w : 1, sy = h != 0 ? h : 1;
  return {first[0] + static_cast<float>(std::cos(a) * len) / sx, first[1] + static_cast<float>(std::sin(a) * len) / sy};
}

void page_ink(ToolType tool, const PageToolInput& in, const PageGui& gui, bool tools_locked, InkState& ink,
              InkTarget& t) {
  if (!draws_ink(tool)) return;
  const auto& r = in.response;
  const float w = in.page_rect.w, h = in.page_rect.h;
  auto local = [&in](Vec2 screen) { return Vec2{screen[0] - in.page_rect.x, screen[1] - in.page_rect.y}; };
  const bool smart_pen = tool == ToolType::MagicPen && !ink.straight(tool);
  // Start: a freehand Magic Pen stroke's recogniser begins at the press, on the clock of the
  // frame the press became a drag.
  if (r.drag_started) {
    if (t.selection) t.selection->reset();
    const InkStyle style = style_for(tool, t);
    model::StrokeData s;
    s.id = fresh_id(t);
    s.author = t.local_user;
    s.page_index = in.page;
    s.color = style.color;
    s.thickness = style.thickness;
    if (auto p = in.press_point()) {
      const Vec2 first = in.normalise(*p);
      s.points.push_back(first);
      ink.smart.reset();
      if (smart_pen) {
        ink.smart.emplace(t.smart_ink, local(*p), gui.now_s);
        ink.smart->raw = {first};
      }
    }
    ink.stroke = std::move(s);
  }
  // Grow: a freehand stroke takes every position the pointer passed since the last frame, then
  // where it is now.
  if (r.dragged && ink.stroke && r.interact_pos && ink.stroke->page_index == in.page) {
    auto& s = *ink.stroke;
    const Vec2 p = in.normalise(*r.interact_pos);
    // Whether the frame took a point: then a room gets the stroke again, also while a recognised
    // shape is shown in place of the drawn points.
    bool took = false;
    if (!ink.straight(tool)) {
      auto grow = [&](const Vec2& screen) {
        const Vec2 at = in.normalise(screen);
        // The recogniser sees the pointer's every move; the stroke keeps points 2 apart or more.
        if (ink.smart) ink.smart->track(local(screen), gui.now_s);
        const auto& ref = ink.smart ? ink.smart->raw : s.points;
        if (!ref.empty() && screen_distance(ref.back(), at, w, h) < 2.0f) return;
        took = true;
        if (ink.smart) ink.smart->raw.push_back(at);
        if (!ink.smart || !ink.smart->previewing) s.points.push_back(at);
      };
      for (const Vec2& passed : r.trail) grow(passed);
      grow(*r.interact_pos);
    } else {
      if (s.points.empty()) {
        s.points = {p};
      } else {
        Vec2 end = p;
        const Vec2 first = s.points.front();
        if (gui.shift && std::hypot(end[0] - first[0], end[1] - first[1]) >= 0.000001f) end = snap_45(first, end, w, h);
        s.points = {first, end};
      }
      took = true;
    }
    if (took && t.in_room) {
      write_stroke(t, s, true);
      mark_changed(t);
    }
  }
  // Hold watch: a pen resting at the end of a Magic Pen stroke shows the recognised shape.
  if (r.dragged && ink.stroke && ink.smart && ink.stroke->page_index == in.page) {
    (void)ink.smart->engine.tick(gui.now_s);
    if (const auto due = ink.smart->engine.hold_due(); due && t.repaint_after) {
      const double after = std::max(*due - gui.now_s, 0.0) + 0.001;
      if (!*t.repaint_after || after < **t.repaint_after) *t.repaint_after = after;
    }
    if (ink.smart->sync_preview(*ink.stroke, w, h) && t.in_room) {
      write_stroke(t, *ink.stroke, true);
      mark_changed(t);
    }
  }
  // Finish.
  if (r.drag_stopped && ink.stroke) {
    model::StrokeData s = std::move(*ink.stroke);
    ink.stroke.reset();
    std::optional<SmartInkStroke> smart = std::move(ink.smart);
    ink.smart.reset();
    if (smart && s.page_index == in.page) s.points = finish_smart(*smart, t.smart_ink, gui.now_s, w, h);
    if (s.page_index != in.page) {
      // Dropped. In a room its live copy goes too: the peers were shown it as it grew, and
      // nothing else would ever take it away, so it would stay on their pages for good.
      if (t.in_room) {
        remove_live(t, s.id);
        mark_changed(t);
      }
    } else if (ink.straight(tool) && s.points.size() >= 2 && screen_distance(s.points[0], s.points[1], w, h) < 2.0f) {
      if (t.in_room) {
        remove_live(t, s.id);
        mark_changed(t);
      }
    } else {
      commit_stroke(t, ink, std::move(s));
    }
  }
  // Dot.
  if (r.any_click() && (tool == ToolType::Pen || tool == ToolType::MagicPen) && !tools_locked && r.interact_pos &&
      in.visible_rect.contains(*r.interact_pos)) {
    model::StrokeData s;
    s.id = fresh_id(t);
    s.author = t.local_user;
    s.page_index = in.page;
    s.color = t.pen.color;
    s.thickness = t.pen.thickness;
    s.points = {in.normalise(*r.interact_pos)};
    commit_stroke(t, ink, std::move(s));
  }
}

}  // namespace client::tools
