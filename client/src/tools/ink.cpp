#include "client/src/tools/ink.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/src/uuid.hpp"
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
  map.insert(*txn, s.id, crdt::Value::bytes(view_frame::encode(s)));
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
    t.state.strokes.insert_or_assign(s.id, view_frame::store(s));
  write_stroke(t, s, false);
  mark_changed(t);
  ink.last_placed = s.id;
  if (t.selection) *t.selection = SelectedItem{SelKind::Stroke, s.id};
}

InkStyle style_for(ToolType tool, const InkTarget& t) {
  if (tool != ToolType::Highlighter) return t.pen;
  InkStyle s = t.highlighter;
  s.thickness = std::isnan(s.thickness) ? 6.0f : std::max(s.thickness, 6.0f);
  return s;
}

float screen_distance(Vec2 a, Vec2 b, float w, float h) { return std::hypot((a[0] - b[0]) * w, (a[1] - b[1]) * h); }

}  // namespace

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

model::Color multiply_paint_rgb(model::Color c) {
  auto channel = [&](uint8_t v) {
    const double x = (static_cast<double>(v) - 255.0) * c[3] / 255.0 + 255.0;
    return static_cast<uint8_t>(std::clamp(std::round(x), 0.0, 255.0));
  };
  return {channel(c[0]), channel(c[1]), channel(c[2]), 0};
}

void page_ink(ToolType tool, const PageToolInput& in, InkState& ink, InkTarget& t) {
  if (!draws_ink(tool)) return;
  const auto& r = in.response;
  const float w = in.page_rect.w, h = in.page_rect.h;
  // Start.
  if (r.drag_started) {
    if (t.selection) t.selection->reset();
    const InkStyle style = style_for(tool, t);
    model::StrokeData s;
    s.id = fresh_id(t);
    s.author = t.local_user;
    s.page_index = in.page;
    s.color = style.color;
    s.thickness = style.thickness;
    if (auto p = in.press_point()) s.points.push_back(in.normalise(*p));
    ink.stroke = std::move(s);
  }
  // Grow.
  if (r.dragged && ink.stroke && r.interact_pos && ink.stroke->page_index == in.page) {
    auto& s = *ink.stroke;
    const Vec2 p = in.normalise(*r.interact_pos);
    bool changed = false;
    if (!ink.straight(tool)) {
      if (s.points.empty() || screen_distance(s.points.back(), p, w, h) >= 2.0f) {
        s.points.push_back(p);
        changed = true;
      }
    } else {
      if (s.points.empty()) {
        s.points = {p};
      } else {
        Vec2 end = p;
        const Vec2 first = s.points.front();
        if (in.shift && std::hypot(end[0] - first[0], end[1] - first[1]) >= 0.000001f) end = snap_45(first, end, w, h);
        s.points = {first, end};
      }
      changed = true;
    }
    if (changed && t.in_room) {
      write_stroke(t, s, true);
      mark_changed(t);
    }
  }
  // Finish.
  if (r.drag_stopped && ink.stroke) {
    model::StrokeData s = std::move(*ink.stroke);
    ink.stroke.reset();
    if (s.page_index != in.page) {
      // Dropped; a room must not keep its live copy as a ghost.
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
  if (r.any_click() && (tool == ToolType::Pen || tool == ToolType::MagicPen) && !t.tools_locked && r.interact_pos &&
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
