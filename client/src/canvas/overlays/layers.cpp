#include "client/src/canvas/overlays/layers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numbers>

#include "client/src/canvas/paint/masking_tape_painter.hpp"
#include "client/src/canvas/paint/small_painters.hpp"
#include "client/src/canvas/paint/string_painters.hpp"
#include "client/src/model/comment_time.hpp"

namespace client::canvas::overlays {

namespace {

theme::LineShape line(Vec2 a, Vec2 b, float w, Color32 c) { return theme::LineShape{a, b, theme::Stroke{w, c}}; }

std::uint8_t fifth_to_white(std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) / 5); }
std::uint8_t two_thirds(std::uint8_t c) { return static_cast<std::uint8_t>(2 * c / 3); }

}  // namespace

// ---- comment badges ---------------------------------------------------------------------------

CommentBadgeColors comment_badge_colors(std::optional<std::uint8_t> sign_kind, bool open) {
  const std::uint8_t kind = sign_kind.value_or(0);
  if (kind == 0) return {open ? theme::rgb(0xFF, 0xD0, 0x37) : theme::rgb(0xF8, 0xC0, 0x28), theme::rgb(0xAF, 0x78, 0x12)};
  Color32 fill = comment_sign_paint::badge_fill(std::min<std::uint8_t>(kind, 5));
  if (open) fill = theme::rgb(fifth_to_white(fill.r), fifth_to_white(fill.g), fifth_to_white(fill.b));
  return {fill, theme::rgb(two_thirds(fill.r), two_thirds(fill.g), two_thirds(fill.b))};
}

float rush_strength(std::span<const Rush> rushes, std::string_view id, double now) {
  float best = 0;
  for (const Rush& r : rushes) {
    if (r.comment_id != id) continue;
    const double t = (now - r.at) * 1000.0;
    if (!(t >= 0 && t < 1200)) continue;
    const double v = t / 1200.0;
    best = std::max(best, static_cast<float>(std::abs(std::sin(3 * std::numbers::pi * v)) * (1 - v)));
  }
  return best;
}

Rect comment_badge_rect(Vec2 at) { return {at - Vec2{14, 11}, at + Vec2{14, 11}}; }

void paint_comment_badge(Shapes& out, const CommentBadge& in) {
  const Rect b = comment_badge_rect(in.at);
  out.push_back(theme::RectShape{b.translate({0, 1.5f}), 6, theme::rgba(0, 0, 0, 45), {}});
  if (in.open || in.selected)
    out.push_back(theme::RectShape{b.expand(2.5f, 2.5f), 8, theme::kTransparent,
                                   theme::Stroke{2.0f, theme::rgb(0x46, 0xA0, 0xF5)}});
  const Shapes halo = comment_sign_paint::rush_halo_shapes(b, in.rush);
  out.insert(out.end(), halo.begin(), halo.end());
  const std::uint8_t kind = in.sign_kind.value_or(0);
  const CommentBadgeColors c = comment_badge_colors(in.sign_kind, in.open);
  out.push_back(theme::RectShape{b, 6, c.fill, {}});
  const Vec2 t0{b.min.x + 5, b.max.y}, t1{b.min.x + 11, b.max.y}, t2{b.min.x + 3, b.max.y + 4};
  out.push_back(theme::PathShape{{t0, t1, t2}, true, c.fill, {}});
  out.push_back(theme::RectShape{b, 6, theme::kTransparent, theme::Stroke{1.2f, c.ink}});
  out.push_back(line(t1, t2, 1.2f, c.ink));
  out.push_back(line(t2, t0, 1.2f, c.ink));
  if (kind == 0) {
    const Color32 ink = theme::rgb(0x69, 0x44, 0x0C);
    out.push_back(line({b.min.x + 5.5f, b.min.y + 6.5f}, {b.max.x - 5.5f, b.min.y + 6.5f}, 1.8f, ink));
    out.push_back(line({b.min.x + 5.5f, b.min.y + 11}, {b.max.x - 8.5f, b.min.y + 11}, 1.8f, ink));
    out.push_back(line({b.min.x + 5.5f, b.min.y + 15.5f}, {b.min.x + 12.5f, b.min.y + 15.5f}, 1.8f, ink));
  } else {
    const Shapes glyph = comment_sign_paint::sign_glyph_shapes(b, std::min<std::uint8_t>(kind, 5));
    out.insert(out.end(), glyph.begin(), glyph.end());
  }
  if (in.is_private) {
    const Shapes lock = page_paint::private_lock_shapes({b.max.x, b.min.y});
    out.insert(out.end(), lock.begin(), lock.end());
  }
}

std::string comment_time_text(std::int64_t ms) { return model::comment_time_local(ms); }

// ---- audio pins ---------------------------------------------------------------------------------

namespace {

bool read_le(std::span<const std::uint8_t> b, std::size_t& at, std::size_t n, std::uint64_t& v) {
  if (b.size() - at < n) return false;
  v = 0;
  for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[at + i];
  at += n;
  return true;
}

bool read_text(std::span<const std::uint8_t> b, std::size_t& at, std::string& s) {
  std::uint64_t n = 0;
  if (!read_le(b, at, 8, n) || n > b.size() - at) return false;
  s.assign(reinterpret_cast<const char*>(b.data() + at), std::size_t(n));
  at += std::size_t(n);
  return true;
}

bool read_f32(std::span<const std::uint8_t> b, std::size_t& at, float& f) {
  std::uint64_t v = 0;
  if (!read_le(b, at, 4, v)) return false;
  const auto u = static_cast<std::uint32_t>(v);
  std::memcpy(&f, &u, 4);
  return true;
}

}  // namespace

std::optional<PinPlace> read_pin_place(std::span<const std::uint8_t> b) {
  PinPlace p;
  std::size_t at = 0;
  std::uint64_t page = 0, wav = 0;
  if (!read_text(b, at, p.id) || !read_text(b, at, p.author) || !read_le(b, at, 2, page) ||
      !read_f32(b, at, p.pos[0]) || !read_f32(b, at, p.pos[1]) || !read_le(b, at, 8, wav) || wav > b.size() - at)
    return std::nullopt;
  p.page = static_cast<std::uint16_t>(page);
  return p;
}

bool PinCache::refresh(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn, const TakeViewer& viewer) {
  std::vector<std::uint8_t> sv = doc.encode_state_vector();
  if (seen_ && *seen_ == sv && viewer_ == viewer) return false;
  seen_ = std::move(sv);
  viewer_ = viewer;
  ++reads_;
  pins_.clear();
  authors_.clear();
  take_counts_.clear();
  new_takes_.clear();
  if (const auto map = doc.get_map("audios_map")) {
    map->for_each(txn, [&](std::string_view key, const platform::crdt::Value& value) {
      if (!value.is_bytes()) return;
      auto p = read_pin_place(value.as_bytes());
      if (!p) return;
      p->key = std::string(key);
      authors_.emplace(p->key, p->author);
      pins_.push_back(std::move(*p));
    });
    std::sort(pins_.begin(), pins_.end(), [](const PinPlace& a, const PinPlace& b) { return a.key < b.key; });
  }
  // The takes: counted by the pin id each one leads with; whether one is new needs its note and
  // the pin's author, so takes of pins not on the board are counted but never new.
  const auto takes = doc.get_map("audio_takes_map");
  if (!takes) return true;
  const auto notes = doc.get_map("audio_take_notes_map");
  namespace echo = shared::audio_echo;
  takes->for_each(txn, [&](std::string_view key, const platform::crdt::Value& value) {
    if (!value.is_bytes()) return;
    const auto parent = echo::decode_parent_id(value.as_bytes());
    if (!parent) return;
    ++take_counts_[*parent];
    if (!echo::decode_whole_parent_id(value.as_bytes())) return;  // counted, but not a take to review
    const auto author = authors_.find(*parent);
    if (author == authors_.end()) return;
    std::optional<echo::TakeNote> note;
    if (notes)
      if (const platform::crdt::Value* n = notes->get(txn, key); n && n->is_bytes()) note = echo::TakeNote::decode(n->as_bytes());
    if (echo::is_new_for(author->second, viewer_.user, viewer_.role, note)) new_takes_.push_back(*parent);
  });
  std::sort(new_takes_.begin(), new_takes_.end());
  new_takes_.erase(std::unique(new_takes_.begin(), new_takes_.end()), new_takes_.end());
  return true;
}

bool PinCache::has_new_takes(std::string_view pin_id) const {
  return std::binary_search(new_takes_.begin(), new_takes_.end(), pin_id);
}

void paint_audio_pin(Shapes& out, Vec2 c, bool selected, const PinTakes& takes) {
  out.push_back(theme::CircleShape{c + Vec2{0, 1.8f}, kPinRadius, theme::rgba(0, 0, 0, 45), {}});
  if (selected)
    out.push_back(theme::CircleShape{c, 18.5f, theme::kTransparent, theme::Stroke{2.2f, theme::rgb(0x32, 0x96, 0xFF)}});
  out.push_back(theme::CircleShape{c, kPinRadius, selected ? theme::rgb(0xF0, 0x32, 0x41) : theme::rgb(0xE1, 0x2A, 0x3A),
                                   {}});
  out.push_back(theme::CircleShape{c, 12.5f, theme::kTransparent, theme::Stroke{0.8f, theme::rgba(133, 133, 133, 60)}});
  out.push_back(theme::CircleShape{c, kPinRadius, theme::kTransparent, theme::Stroke{1.3f, theme::rgba(244, 244, 244, 230)}});
  out.push_back(theme::PathShape{{c + Vec2{-4.5f, -4.5f}, c + Vec2{-4.5f, 4.5f}, c + Vec2{-0.5f, 0}}, true,
                                 theme::kWhite, {}});
  const theme::Stroke wave{1.4f, theme::kWhite};
  out.push_back(theme::PathShape{{c + Vec2{2.5f, -3.5f}, c + Vec2{4.3f, 0}, c + Vec2{2.5f, 3.5f}}, false,
                                 theme::kTransparent, wave});
  out.push_back(theme::PathShape{{c + Vec2{5.5f, -6}, c + Vec2{7.9f, 0}, c + Vec2{5.5f, 6}}, false,
                                 theme::kTransparent, wave});
  if (takes.count > 0) paint::paint_take_badge(out, takes.count, takes.new_take, c, kPinRadius, takes.text_size);
}

// ---- masking tapes ------------------------------------------------------------------------------

Rect tape_play_badge(const Rect& r, float scale) {
  const float s = std::max(std::min({r.height() - 4, 22.0f, 0.5f * r.width()}), 12.0f);
  const Vec2 at{r.max.x - std::min(5 * scale, 0.25f * r.width()) - s - 2, r.max.y - s - 2};
  return Rect::from_size(at, {s, s});
}

namespace {
void paint_play_badge(Shapes& out, const Rect& b, bool playing) {
  out.push_back(theme::RectShape{b, b.width() * 0.25f, theme::rgba(0, 0, 0, 150), {}});
  const Vec2 c = b.center();
  const float k = b.width() * 0.22f;
  if (playing) {
    out.push_back(theme::RectShape{{c - Vec2{k, k}, c + Vec2{k, k}}, 1, theme::kWhite, {}});
  } else {
    out.push_back(theme::PathShape{{c + Vec2{-0.8f * k, -k}, c + Vec2{-0.8f * k, k}, c + Vec2{k, 0}}, true,
                                   theme::kWhite, {}});
  }
}
}  // namespace

std::optional<std::size_t> paint_tapes(Shapes& out, const PageFrame& frame, const TapeLayerInput& in) {
  namespace mt = shared::masking_tape;
  const Vec2 pp = frame.page_points();
  std::optional<std::size_t> hovered;
  if (in.hover) {
    std::vector<mt::MaskingTapeData> plain;
    plain.reserve(in.tapes.size());
    for (const TapeOnPage& t : in.tapes) plain.push_back(t.tape);
    if (const mt::MaskingTapeData* hit = mt::topmost_hit(plain, {in.hover->x, in.hover->y}, pp.x, pp.y))
      hovered = static_cast<std::size_t>(hit - plain.data());
  }
  for (std::size_t i = 0; i < in.tapes.size(); ++i) {
    const TapeOnPage& t = in.tapes[i];
    const std::array<float, 4> n = t.tape.rect();
    const Rect r{frame.norm({n[0], n[1]}), frame.norm({n[2], n[3]})};
    const std::array<float, 4> local{n[0] * pp.x, n[1] * pp.y, (n[2] - n[0]) * pp.x, (n[3] - n[1]) * pp.y};
    masking_tape_painter::paint_masking_tape(out, t.tape.style, local, hovered == i, frame.placement.page_rect.min,
                                             t.opacity, t.unveil, frame.scale());
    const bool playing = in.playing_id && *in.playing_id == t.tape.id;
    if ((hovered == i || playing) && in.has_hidden_notes && in.has_hidden_notes(t.tape))
      paint_play_badge(out, tape_play_badge(r, frame.scale()), playing);
    if (t.selected) {
      out.push_back(paint::handle_ring(frame.norm(t.tape.start)));
      out.push_back(paint::handle_ring(frame.norm(t.tape.end)));
    }
  }
  return hovered;
}

// ---- pointers, flashes, part lines, beacons ---------------------------------------------------

void paint_pointers(Shapes& out, const PageFrame& frame, std::span<const RemoteCursor> cursors) {
  for (const RemoteCursor& c : cursors) {
    if (c.page != frame.placement.page_index || !c.pos) continue;
    const float x = std::isfinite(c.pos->x) ? std::clamp(c.pos->x, 0.0f, 1.0f) : 0.0f;
    const float y = std::isfinite(c.pos->y) ? std::clamp(c.pos->y, 0.0f, 1.0f) : 0.0f;
    const Vec2 at = frame.norm({x, y});
    out.push_back(theme::CircleShape{at, 5, theme::rgb(0x00, 0x96, 0xFF), {}});
    out.push_back(theme::TextShape{at + Vec2{10, 0}, {0, 0.5f}, c.name, 14, theme::Family::Proportional, theme::kBlack});
  }
}

void paint_flashes(Shapes& out, const PageFrame& frame, const PresenterFlashes& flashes, std::uint64_t now) {
  for (const FlashIndicator& f : flashes.live) {
    if (f.page != frame.placement.page_index) continue;
    theme::MeshShape m = flash_mesh(frame.norm({f.pos.x, f.pos.y}), f.radius * frame.scale(), flash_strength(f, now));
    if (!m.vertices.empty() && !m.indices.empty()) out.push_back(std::move(m));
  }
}

std::vector<Segment> part_line_segments(std::span<const PartLine> lines, Rotation turn, const Rect& page) {
  std::vector<Segment> out;
  out.reserve(lines.size());
  const auto map = [&](float x, float y) {
    const NormPoint v = turn.to_view_point(x, y);
    return Vec2{page.min.x + v.x * page.width(), page.min.y + v.y * page.height()};
  };
  for (const PartLine& l : lines) out.push_back({map(l.x1, l.y), map(l.x2, l.y)});
  return out;
}

void paint_part_lines(Shapes& out, std::span<const Segment> segments) {
  const theme::Stroke stroke{1.0f, theme::rgba(120, 84, 22, 150)};
  for (const Segment& s : segments) theme::dashed_line(out, s.a, s.b, 6, 4, stroke);
}

void paint_beacons(Shapes& out, const PageFrame& frame, std::span<const sync::markup_flash::ActiveBeacon> beacons,
                   Rotation turn, bool dark) {
  for (const auto& b : beacons) {
    if (b.page_index != frame.placement.page_index) continue;
    const NormPoint v = turn.to_view_point(b.pos.x, b.pos.y);
    const Shapes s = beacon_shapes(b, dark, frame.norm({v.x, v.y}));
    out.insert(out.end(), s.begin(), s.end());
  }
}

}  // namespace client::canvas::overlays
