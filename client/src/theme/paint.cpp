/*
 * Builds the ornaments as lists of shapes and hosts the containers that paint them around widget
 * content. The upper functions compute geometry and colours from their arguments, a few reading
 * the theme's tokens, and hand back or append shapes whose order is the painting order. The lower
 * ones work in the current window: they measure through the layout cursor, then pass such a list
 * to the window's draw list. A card or well runs its content first and paints its frame
 * afterwards, on a channel beneath, because the frame's height and hover state are known only
 * then.
 */
#include "client/src/theme/paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/bidi/utf.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/wood.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::theme {

// Builds one mesh of horizontal rows, each with a left and a right vertex in the colour of its
// height; the rows near the top and bottom are drawn in to follow the rounded corners.
Shapes gradient_shapes(Rect rect, Color32 top, Color32 bottom, float radius) {
  const float w = rect.width(), h = rect.height();
  // Written as negated comparisons so that a NaN size, like an empty or inverted rectangle, gives
  // no shapes.
  if (!(w > 0) || !(h > 0)) return {};
  // At most half the shorter side, so the two rounded ends never overlap; a negative radius counts
  // as square corners.
  const float r = std::max(0.0f, std::min({radius, h / 2, w / 2}));
  const float t0 = rect.min.y, b0 = rect.max.y;
  std::vector<float> ys;
  for (int k = 0; k <= 20; ++k) ys.push_back(t0 + r * float(k) / 20.0f);
  const float y0 = t0 + r, y1 = b0 - r;
  // The straight part gets rows at most 10 points apart. A rectangle 100 high with radius 24 has
  // 52 points between its ends, so 6 steps.
  if (y0 < y1) {
    int n = std::max(static_cast<int>(std::ceil((y1 - y0) / 10.0f)), 1);
    for (int k = 1; k <= n; ++k) ys.push_back(y0 + (y1 - y0) * float(k) / float(n));
  }
  for (int k = 0; k <= 20; ++k) ys.push_back((b0 - r) + r * float(k) / 20.0f);
  std::sort(ys.begin(), ys.end());
  // Rows closer than 0.01 are merged. With radius 0 all 21 samples of an end fall on one height
  // and collapse to a single row here, which avoids triangles without area.
  std::vector<float> rows;
  for (float y : ys)
    if (rows.empty() || y - rows.back() > 0.01f) rows.push_back(y);
  MeshShape mesh;
  for (float y : rows) {
    double t = std::clamp(double(y - t0) / h, 0.0, 1.0);
    Color32 c = lerp(top, bottom, t);
    float d = std::min(y - t0, b0 - y);
    float inset = 0;
    // Circle equation for the corner, d being the distance to the nearer edge: with r = 10 and d =
    // 2 the root is 6 and the row starts 4 points in. The inner max keeps rounding from giving the
    // root a negative number.
    if (r > 0 && d < r) inset = r - std::sqrt(std::max(r * r - (r - d) * (r - d), 0.0f));
    mesh.vertices.push_back({{rect.min.x + inset, y}, c});
    mesh.vertices.push_back({{rect.max.x - inset, y}, c});
  }
  // Row i owns vertices 2i (left) and 2i + 1 (right), so each pair of neighbouring rows makes two
  // triangles. The pushes above must keep that left, right order.
  for (uint32_t i = 0; i + 1 < rows.size(); ++i) {
    uint32_t a = 2 * i;
    mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  return {mesh};
}

void gradient_hairline(Shapes& out, Rect rect, Color32 color) {
  MeshShape m;
  const float xs[4] = {rect.min.x, rect.min.x + 0.18f * rect.width(), rect.min.x + 0.82f * rect.width(), rect.max.x};
  for (int i = 0; i < 4; ++i) {
    Color32 c = (i == 0 || i == 3) ? kTransparent : color;
    m.vertices.push_back({{xs[i], rect.min.y}, c});
    m.vertices.push_back({{xs[i], rect.max.y}, c});
  }
  m.indices = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6};
  out.push_back(std::move(m));
}

namespace {

struct CardColors {
  Color32 top, bottom, highlight;
  std::optional<Color32> rest, hover;  // none: the palette's border / accent_bright
  float shadow_a, shadow_b;
};

// Nocturn leaves the switch and takes the return after it, which also serves any value outside the
// enum.
CardColors card_colors(AppTheme t) {
  switch (t) {
    case AppTheme::DarkRosewood:
      return {rgb(36, 31, 26), rgb(28, 24, 21), rgba(71, 71, 71, 16), rgb(90, 74, 56), rgb(210, 160, 92), 50, 90};
    case AppTheme::IvoryWhite: return {rgb(255, 255, 255), rgb(248, 248, 250), rgba(99, 99, 99, 32), {}, {}, 20, 25};
    case AppTheme::SonataGold: return {rgb(252, 248, 241), rgb(246, 240, 230), rgba(99, 99, 99, 32), {}, {}, 20, 30};
    case AppTheme::Spruce: return {rgb(251, 246, 238), rgb(244, 237, 226), rgba(110, 110, 110, 40), {}, {}, 20, 30};
    case AppTheme::Nocturn: break;
  }
  return {rgb(252, 254, 255), rgb(243, 248, 253), rgba(99, 99, 99, 32), {}, {}, 20, 25};
}

}  // namespace

// The hover amount h grows the card by h points on every side, so the painted card may reach past
// the rectangle the layout gave it.
Shapes card_shapes_rounded(Rect rect, AppTheme theme, float h, float r) {
  const Tokens& tk = tokens_for(theme);
  CardColors cc = card_colors(theme);
  Rect R = rect.expand(h, h);
  Shapes out;
  const uint8_t alpha = base::floored_byte(h, cc.shadow_a, cc.shadow_b);
  // Goes first, since later shapes cover earlier ones. From rest to full hover the offset moves
  // from 6 to 10 and the blur from 18 to 28, which makes the card seem to rise.
  out.push_back(ShadowShape{R, r, {0, 6 + 4 * h}, 18 + 10 * h, 0, rgba(0, 0, 0, alpha)});
  for (auto& s : gradient_shapes(R, cc.top, cc.bottom, r)) out.push_back(std::move(s));
  if (theme == AppTheme::Spruce) {
    for (auto& s : vertical_grain(R, GrainOptions{1.0f, false, true, false}, r, h)) out.push_back(std::move(s));
  }
  // One point below the top edge, and shortened by the radius at both ends so that it stays off
  // the curved corners.
  out.push_back(LineShape{{R.min.x + r, R.min.y + 1}, {R.max.x - r, R.min.y + 1}, {1, cc.highlight}});
  Color32 rest = cc.rest.value_or(tk.border), hover = cc.hover.value_or(tk.accent_bright);
  out.push_back(RectShape{R, r, kTransparent, {1, lerp_opaque(rest, hover, std::clamp(h, 0.0f, 1.0f))}});
  return out;
}

// The grain lies between fill and outline: painted earlier the fill would hide it, painted later
// it would run over the edge line.
Shapes well_shapes_grained(Rect rect, AppTheme theme, bool grained, float hover) {
  const Tokens& tk = tokens_for(theme);
  float h = std::clamp(hover, 0.0f, 1.0f);
  Shapes out;
  out.push_back(RectShape{rect, 14, lerp_opaque(tk.field, tk.surface_alt, h), {}});
  if (grained && theme == AppTheme::Spruce)
    for (auto& s : vertical_grain(rect, GrainOptions{1.4f, false, true, false}, 14, h)) out.push_back(std::move(s));
  out.push_back(RectShape{rect, 14, kTransparent, {1, lerp_opaque(tk.track, tk.accent, h)}});
  return out;
}

// The index counts positions in the table, not frets, and wraps round: index 4 is fret 12 and
// index 9 fret 24, both with two dots, while index 10 is fret 3 again.
void fret_inlay(Shapes& out, std::size_t index, Vec2 c) {
  static constexpr std::array<int, 10> kFrets = {3, 5, 7, 9, 12, 15, 17, 19, 21, 24};
  int fret = kFrets[index % kFrets.size()];
  Color32 col = scale_linear(tokens().text, 70.0f / 255.0f);
  if (fret % 12 == 0) {
    out.push_back(CircleShape{{c.x, c.y - 5}, 2.5f, col, {}});
    out.push_back(CircleShape{{c.x, c.y + 5}, 2.5f, col, {}});
    return;
  }
  out.push_back(CircleShape{c, 2.5f, col, {}});
}

void rosette_for(Shapes& out, AppTheme theme, Vec2 c, float r, float o) {
  // Every colour table below is read at this index, so a new theme needs an entry in each of them,
  // at the same place.
  const std::size_t i = theme_index(theme);
  static const Color32 outer[] = {rgb(210, 160, 92), rgb(18, 18, 20), rgb(28, 21, 13), rgb(28, 21, 13),
                                  rgb(14, 26, 42)};
  static const Color32 middle[] = {rgb(232, 182, 101), rgb(86, 86, 90), rgb(148, 85, 23), rgb(148, 85, 23),
                                   rgb(28, 105, 196)};
  static const Color32 inner[] = {rgb(180, 118, 58), rgb(88, 88, 93), rgb(99, 85, 70), rgb(99, 85, 70),
                                  rgb(74, 94, 118)};
  static const Color32 spokes[] = {rgb(232, 182, 101), rgb(116, 116, 122), rgb(125, 109, 92), rgb(125, 109, 92),
                                   rgb(110, 130, 156)};
  static const Color32 strings[] = {rgb(237, 228, 214), rgb(46, 46, 50), rgb(60, 48, 36), rgb(60, 48, 36),
                                    rgb(36, 54, 78)};
  // Scales the overall opacity by each part's own share and caps it at 255: opacity 0.5 with share
  // 0.8 gives alpha 102.
  auto col = [o](Color32 base, float f) {
    return from_unmultiplied(base.r, base.g, base.b, round_channel(std::min(255.0, std::round(double(o) * 255.0 * f))));
  };
  out.push_back(CircleShape{c, r, kTransparent, {std::min(0.06f * r, 6.0f), col(outer[i], 1)}});
  out.push_back(CircleShape{c, 0.8f * r, kTransparent, {std::min(0.03f * r, 3.5f), col(middle[i], 0.8f)}});
  out.push_back(CircleShape{c, 0.52f * r, kTransparent, {std::min(0.04f * r, 4.5f), col(inner[i], 0.9f)}});
  for (int k = 0; k < 24; ++k) {
    float a = 2.0f * 3.14159265f * float(k) / 24.0f;
    Vec2 d{std::cos(a), std::sin(a)};
    out.emplace_back(
        LineShape{c + d * (0.56f * r), c + d * (0.78f * r), {std::min(0.02f * r, 2.0f), col(spokes[i], 0.55f)}});
  }
  // Strings are left out of small rosettes. The six are spread evenly from -0.55 r to 0.55 r and
  // thin from left to right: at r = 100 the widths would be 3, 2.6, 2.2, 1.8, 1.4 and 1, the first
  // two being capped at 2.2.
  if (r >= 22) {
    for (int s = 0; s < 6; ++s) {
      float x = c.x + r * (-0.55f + 0.22f * float(s));
      out.push_back(LineShape{{x, c.y - 1.05f * r},
                              {x, c.y + 1.05f * r},
                              {std::min(r * (0.03f - 0.004f * float(s)), 2.2f), col(strings[i], 0.3f)}});
    }
  }
}

void paint_monogram(Shapes& out, Vec2 c, float r, std::string_view initials, Color32 ink, bool presence,
                    const Tokens& p) {
  if (presence) out.push_back(CircleShape{c, r + 2.5f, kTransparent, {1.5f, p.success}});
  out.push_back(CircleShape{c, r, p.surface_alt, {}});
  out.push_back(CircleShape{c, r, kTransparent, {1.25f, ink}});
  // Counted in characters rather than bytes, so a single accented letter still gets the larger
  // size: at r = 20 one character is 19 high, several are 16.
  std::size_t n = bidi::char_count(initials);
  const float size = static_cast<float>(std::round(base::product_of(r, n == 1 ? 0.95 : 0.8)));
  out.push_back(TextShape{c, {0.5f, 0.5f}, std::string(initials), size, Family::Proportional, ink});
  if (presence) {
    // 0.72 r along both axes is about 1.02 r from the centre, which puts the dot on the rim at the
    // lower right. The wider disc in the surface colour, painted before it, cuts it clear of the
    // avatar.
    Vec2 d = c + Vec2{0.72f * r, 0.72f * r};
    float dr = std::max(0.26f * r, 3.0f);
    out.push_back(CircleShape{d, dr + 1.5f, p.surface, {}});
    out.push_back(CircleShape{d, dr, p.success, {}});
  }
}

// Takes the first character of the first two pieces, so "string-quartet club" gives "SQ". A name
// that is empty or only separators gives "?".
std::string monogram_initials(std::string_view name) {
  std::u32string chars = bidi::to_u32(name);
  std::vector<std::u32string> pieces;
  std::u32string cur;
  for (char32_t ch : chars) {
    if (bidi::is_white_space(ch) || ch == U'-' || ch == U'.' || ch == U'@' || ch == U'_') {
      // Runs of separators add no empty piece, which is what lets the code below read the first
      // character of a piece without a check.
      if (!cur.empty()) pieces.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  if (!cur.empty()) pieces.push_back(cur);
  if (pieces.empty()) return "?";
  std::u32string out = bidi::to_upper_full(pieces[0][0]);
  if (pieces.size() >= 2) out += bidi::to_upper_full(pieces[1][0]);
  return bidi::to_utf8(out);
}

Shapes string_divider_shapes(Rect row, AppTheme theme) {
  Color32 col = scale_linear(tokens_for(theme).border, 150.0f / 255.0f);
  Shapes out;
  for (int i = 0; i < 6; ++i) {
    // Bands start 2.2 apart and grow thinner: the last starts at 12 and is 0.6 thick, ending at
    // 12.6, within the 13 points string_divider reserves.
    float top = row.min.y + 1 + 2.2f * float(i), th = 1.5f - 0.18f * float(i);
    gradient_hairline(out, {{row.min.x, top}, {row.max.x, top + th}}, col);
  }
  return out;
}

// Drawn at a fixed size about the rectangle's centre; the rectangle's own size has no effect.
void paint_score_sheet(Shapes& out, Rect rect, const Tokens& p) {
  Vec2 c = rect.center();
  float cx = c.x, cy = c.y;
  // The page's shadow: the outline below moved by 1.5 right and 2 down. Change both point lists
  // together.
  out.push_back(PathShape{
      {{cx - 8.5f, cy - 11}, {cx + 5.5f, cy - 11}, {cx + 11.5f, cy - 5}, {cx + 11.5f, cy + 15}, {cx - 8.5f, cy + 15}},
      true,
      rgba(0, 0, 0, 60),
      {}});
  Stroke edge{0.75f, rgba(17, 15, 13, 110)};
  out.push_back(
      PathShape{{{cx - 10, cy - 13}, {cx + 4, cy - 13}, {cx + 10, cy - 7}, {cx + 10, cy + 13}, {cx - 10, cy + 13}},
                true,
                kWhite,
                edge});
  out.push_back(PathShape{{{cx + 4, cy - 13}, {cx + 4, cy - 7}, {cx + 10, cy - 7}}, true, rgba(8, 6, 5, 45), edge});
  for (int k = 0; k < 5; ++k) {
    float y = cy - 3 + 2.2f * float(k);
    out.push_back(LineShape{{cx - 7, y}, {cx + 7, y}, {0.6f, rgba(21, 19, 16, 150)}});
  }
  out.push_back(EllipseShape{{cx - 2.5f, cy + 2.5f}, {1.9f, 1.4f}, p.accent, {}});
  out.push_back(EllipseShape{{cx + 3.5f, cy - 0.8f}, {1.9f, 1.4f}, p.accent, {}});
  out.push_back(LineShape{{cx - 0.8f, cy + 2.5f}, {cx - 0.8f, cy - 4.5f}, {0.9f, p.accent}});
  out.push_back(LineShape{{cx + 5.2f, cy - 0.8f}, {cx + 5.2f, cy - 7.8f}, {0.9f, p.accent}});
  out.push_back(LineShape{{cx - 0.8f, cy - 4.5f}, {cx + 5.2f, cy - 7.8f}, {1.8f, p.accent}});
}

// Gives 21 points with both ends included, angles in radians. As y grows downwards on screen,
// rising angles run clockwise; a start greater than the end runs the other way.
std::vector<Vec2> arc(Vec2 c, float r, float start, float end) {
  std::vector<Vec2> pts;
  pts.reserve(21);
  for (int k = 0; k <= 20; ++k) {
    float t = start + (end - start) * float(k) / 20.0f;
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return pts;
}

// The widgets' painters over the current window.
namespace {

Response container(ImGuiID id, theme::Vec2 margin_lr_tb_x, theme::Vec2 margin_y, const std::function<void()>& content,
                   const std::function<theme::Shapes(theme::Rect, float)>& shapes) {
  // A splitter of its own, not the draw list's built-in one, so that a container can stand inside
  // another's content.
  ImDrawListSplitter sp;
  sp.Split(theme::dl(), 2);
  // Content is recorded on the upper channel while the frame's size is still unknown; the frame
  // goes to channel 0 later and the merge puts it beneath.
  sp.SetCurrentChannel(theme::dl(), 1);
  ImVec2 p = ImGui::GetCursorScreenPos();
  float avail = ImGui::GetContentRegionAvail().x;
  // On a whole point, as the layout puts every item after the first.
  const ImVec2 start(p.x + margin_lr_tb_x.x, std::floor(p.y + margin_y.x + 0.5f));
  ImGui::SetCursorScreenPos(start);
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(std::max(avail - 2 * margin_lr_tb_x.x, 0.0f), 0));
  // The empty item above sets the content's width; the content itself starts at the top margin,
  // not the item spacing below it.
  ImGui::SetCursorScreenPos(start);
  // The content's available width ends at the right margin.
  with_right_edge(p.x + avail - margin_lr_tb_x.y, content);
  ImGui::EndGroup();
  // The frame holds its content: content wider than the column widens the card with it.
  const ImVec2 content_max = ImGui::GetItemRectMax();
  float bottom = content_max.y + margin_y.y;
  theme::Rect R{theme::vv(p), {std::max(p.x + avail, content_max.x + margin_lr_tb_x.y), bottom}};
  // Moves the layout past the bottom margin: the empty item, as wide as the frame, makes the
  // window count the whole frame as used space.
  ImGui::SetCursorScreenPos(ImVec2(p.x, bottom));
  ImGui::Dummy(ImVec2(R.width(), 0));
  // Over R on this window's layer: a child region of the content (a scrolling list, a grid's
  // card) lies on the same layer, a popup or another window does not.
  bool hovered = ImGui::IsMouseHoveringRect(theme::iv(R.min), theme::iv(R.max)) &&
                 ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_NoPopupHierarchy |
                                        ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // The progress is stored under the id, so two containers sharing an id in one context would also
  // share their hover animation. The first call for an id starts at its goal without animating.
  float t = theme::animate_bool(id, hovered, theme::kHoverAnimationTime);
  sp.SetCurrentChannel(theme::dl(), 0);
  theme::paint(theme::dl(), shapes(R, t));
  sp.Merge(theme::dl());
  Response r;
  r.id = id;
  r.rect = R;
  r.hovered = hovered;
  // True in the frame the button goes down, not on release, and also when the press lands on a
  // widget within the content.
  r.clicked = hovered && ImGui::IsMouseClicked(0);
  return r;
}

}  // namespace

// Each key is hashed on top of the id so far, so the order of the keys matters.
uint32_t container_id(std::string_view name, const std::vector<std::string>& keys) {
  // The name alone is hashed as the text it is, so a name-only id is the region's id of that text.
  ImGuiID id = ImGui::GetID(name.data(), name.data() + name.size());
  for (const std::string& k : keys) id = ImHashStr(k.data(), k.size(), id);
  return id;
}

namespace container_detail {

Response card(uint32_t id, const std::function<void()>& content) {
  // Read before the content runs and captured by value: if the content switches the theme, this
  // frame's card still has the old colours.
  theme::AppTheme th = theme::active_theme();
  return container(id, {18, 18}, {16, 16}, content,
                   [th](theme::Rect R, float t) { return theme::card_shapes_rounded(R, th, t, 24); });
}

Response well_row_grained(uint32_t id, bool grained, const std::function<void()>& content) {
  theme::AppTheme th = theme::active_theme();
  return container(id, {16, 16}, {12, 12}, content,
                   [th, grained](theme::Rect R, float t) { return theme::well_shapes_grained(R, th, grained, t); });
}

}  // namespace container_detail

void paint_here(const theme::Shapes& shapes) { theme::paint(theme::dl(), shapes); }

// The painter is called unchecked, so it must not be null.
void paint_icon(theme::IconPainter icon, theme::Rect box, theme::Color32 ink) {
  theme::Shapes s;
  icon(s, box, ink);
  theme::paint(theme::dl(), s);
}

void string_divider() {
  float w = ImGui::GetContentRegionAvail().x;
  Response r = allocate_item(0, {w, 13}, false);
  theme::paint(theme::dl(), theme::string_divider_shapes(r.rect, theme::active_theme()));
}

void wood_panel_here(theme::Rect rect, theme::GrainOptions o) {
  if (theme::active_theme() != theme::AppTheme::Spruce) return;
  theme::wood_panel(theme::dl(), rect, theme::Margin{}, o);
}

void private_note_tag(std::string_view text) {
  constexpr float kSize = 10;
  const theme::Color32 fill = theme::rgb(110, 72, 8), ink = theme::rgb(255, 214, 120);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const char* begin = text.data();
  const char* end_of_text = text.data() + text.size();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end_of_text);
  // The text is measured at the current font size and scaled to the tag's: at font size 14 a text
  // 56 wide becomes 40, and the tag 50 with its padding.
  const float scale = kSize / std::max(ImGui::GetFontSize(), 1.0f);
  const ImVec2 inner{text_size.x * scale, text_size.y * scale};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 end{at.x + inner.x + 10, at.y + inner.y + 2};
  dl->AddRectFilled(at, end, to_toolkit(fill), 4);
  dl->AddText(ImGui::GetFont(), kSize, {at.x + 5, at.y + 1}, to_toolkit(ink), begin, end_of_text);
  // Drawing into the list does not move the layout cursor, so the tag's area is reserved here.
  ImGui::Dummy({end.x - at.x, end.y - at.y});
}

}  // namespace client::theme
