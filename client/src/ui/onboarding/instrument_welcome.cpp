/*
 * Draws the instrument picker shown over the application and returns the user's answer, if any,
 * once a frame. Nothing is held in objects between frames: the opening time and the picks sit in
 * the theme's temporary store under two fixed ids, and each frame reads them, draws, applies
 * clicks and writes them back. The opening time drives one eased curve for the window and a
 * staggered one for each card. The figures are plain shape lists built around a rectangle's
 * centre, so they need no window. An answer clears both stored values.
 */
#include "client/src/ui/onboarding/instrument_welcome.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "shared/src/instrument_profile/profile.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::ui::instrument_welcome {

namespace th = client::theme;
using th::Color32;
using th::Rect;
using th::Vec2;

// t runs linearly from 0 to 1 over 0.45 seconds and e is its cubic ease-out: at 0.225 seconds t is
// 0.5 and e is 1 - 0.125 = 0.875. Times outside that span are clamped.
Opening opening_at(double elapsed_s) {
  const float t = static_cast<float>(std::clamp(elapsed_s / 0.45, 0.0, 1.0));
  const float u = 1.0f - t;
  return {t, 1.0f - u * u * u};
}

// Each card starts 0.12 of t after the one before it and takes 0.6 of t. The last, index 3, runs
// from 0.36 to 0.96, so every card has settled before t reaches 1 and the repaints stop. A fifth
// card would end at 1.08 and never settle.
float card_entrance(float t, int index) { return std::clamp((t - 0.12f * static_cast<float>(index)) / 0.6f, 0.0f, 1.0f); }

// Outline of two overlapping circles as one closed loop. The circles must overlap and their radii
// must not add up to 0.
std::vector<Vec2> figure_eight(Vec2 c1, float r1, Vec2 c2, float r2) {
  auto dist = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  std::vector<Vec2> kept;
  kept.reserve(128);
  for (int circle = 0; circle < 2; ++circle) {
    const Vec2 c = circle == 0 ? c1 : c2, other = circle == 0 ? c2 : c1;
    const float r = circle == 0 ? r1 : r2, other_r = circle == 0 ? r2 : r1;
    for (int k = 0; k < 64; ++k) {
      const double a = k * 2.0 * std::numbers::pi / 64.0;
      const Vec2 p{c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))};
      // Points strictly inside the other circle are dropped, which leaves only the outer contour.
      if (dist(p, other) >= other_r) kept.push_back(p);
    }
  }
  // Dividing the line between the centres in the ratio of the radii puts m inside both circles
  // whenever they overlap, so a ray from m meets the outline once and sorting by angle gives the
  // drawing order. For the guitar, radii 14 and 19 with centres 22 apart put m about 9.3 from the
  // first centre.
  const Vec2 m = c1 + (c2 - c1) * (r1 / (r1 + r2));
  std::stable_sort(kept.begin(), kept.end(), [m](Vec2 a, Vec2 b) {
    return std::atan2(a.y - m.y, a.x - m.x) < std::atan2(b.y - m.y, b.x - m.x);
  });
  return kept;
}

namespace {

th::LineShape seg(Vec2 a, Vec2 b, float width, Color32 ink) { return {a, b, {width, ink}}; }
th::PathShape open_path(std::vector<Vec2> pts, float width, Color32 ink) { return {std::move(pts), false, {}, {width, ink}}; }
th::PathShape closed_path(std::vector<Vec2> pts, float width, Color32 ink) {
  return {std::move(pts), true, {}, {width, ink}};
}

}  // namespace

// Shapes are painted in list order, halo first. Only the halo follows the rectangle's height; the
// figures use fixed offsets from its centre, so another rectangle size moves them but does not
// scale them.
th::Shapes paint_instrument(ip::Instrument instrument, Rect rect, Color32 ink, Color32 halo) {
  th::Shapes out;
  const Vec2 C = rect.center();
  out.push_back(th::CircleShape{C, 0.42f * rect.height(), halo, {}});
  switch (instrument) {
    case ip::Instrument::Piano: {
      const Vec2 K = C + Vec2{-38.5f, -26};
      out.push_back(th::RectShape{{K, K + Vec2{77, 52}}, 3, th::kTransparent, {1.6f, ink}});
      for (float x : {11.f, 22.f, 33.f, 44.f, 55.f, 66.f}) out.push_back(seg({K.x + x, K.y}, {K.x + x, K.y + 52}, 1.6f, ink));
      // No black key at 33, the boundary between the third and fourth white keys, as in an octave
      // from C to B.
      for (float x : {11.f, 22.f, 44.f, 55.f, 66.f})
        out.push_back(th::RectShape{{{K.x + x - 3.3f, K.y}, {K.x + x + 3.3f, K.y + 31.2f}}, 1.5f, ink, {}});
      break;
    }
    case ip::Instrument::Guitar: {
      const Vec2 G = C + Vec2{-8, 20};
      out.push_back(closed_path(figure_eight({G.x, C.y - 2}, 14, G, 19), 1.6f, ink));
      out.push_back(th::CircleShape{{G.x, G.y - 6}, 5.5f, ink, {}});
      const Vec2 from{G.x + 9, C.y - 12}, N = C + Vec2{26, -38};
      out.push_back(seg(from, N, 5, ink));
      // The frets lie at 30, 50 and 70 percent of the neck and must come after it to be on top.
      for (float f : {0.3f, 0.5f, 0.7f}) {
        const Vec2 p = from + (N - from) * f;
        out.push_back(seg(p + Vec2{-4, -3}, p + Vec2{4, 3}, 1.0f, halo));
      }
      out.push_back(th::RectShape{{{N.x - 1.5f, N.y - 10}, {N.x + 7.5f, N.y + 2}}, 2, ink, {}});
      out.push_back(seg(G + Vec2{-8, 10}, G + Vec2{8, 10}, 2.5f, ink));
      break;
    }
    case ip::Instrument::Strings: {
      const Vec2 P = C + Vec2{-6, 10};
      out.push_back(closed_path(figure_eight({P.x, P.y - 10}, 12, {P.x, P.y + 14}, 15), 1.6f, ink));
      out.push_back(open_path({{P.x - 6, P.y - 4}, {P.x - 4.5f, P.y + 4}, {P.x - 6, P.y + 12}}, 1.2f, ink));
      out.push_back(open_path({{P.x + 6, P.y - 4}, {P.x + 4.5f, P.y + 4}, {P.x + 6, P.y + 12}}, 1.2f, ink));
      out.push_back(seg(P + Vec2{0, -22}, P + Vec2{0, -46}, 4, ink));
      out.push_back(th::CircleShape{{P.x, P.y - 49}, 4, th::kTransparent, {2, ink}});
      out.push_back(seg(C + Vec2{-34, 30}, C + Vec2{34, -26}, 1.6f, ink));
      out.push_back(seg(C + Vec2{-34, 30}, C + Vec2{-30, 25}, 3, ink));
      break;
    }
    case ip::Instrument::Voice: {
      const Vec2 M = C + Vec2{0, -12};
      const float L = M.x - 10, R = M.x + 10, top = M.y - 16, B = M.y + 16;
      out.push_back(th::RectShape{{{L, top}, {R, B}}, 10, th::kTransparent, {2, ink}});
      for (float dy : {9.f, 16.f, 23.f}) out.push_back(seg({L + 4, top + dy}, {R - 4, top + dy}, 1, ink));
      out.push_back(open_path({{L - 6, M.y}, {L - 6, B}, {C.x, B + 8}, {R + 6, B}, {R + 6, M.y}}, 1.6f, ink));
      out.push_back(seg({C.x, B + 8}, {C.x, C.y + 32}, 1.6f, ink));
      out.push_back(seg({C.x - 12, C.y + 32}, {C.x + 12, C.y + 32}, 2.4f, ink));
      for (float radius : {16.f, 27.f}) {
        std::vector<Vec2> wave;
        // Nine points from -0.6 to 0.6 radians make an arc opening to the right of the microphone.
        for (int j = 0; j <= 8; ++j) {
          const double a = -0.6 + 0.15 * j;
          wave.push_back({M.x + radius * static_cast<float>(std::cos(a)), M.y + radius * static_cast<float>(std::sin(a))});
        }
        out.push_back(open_path(std::move(wave), 1.3f, ink));
      }
      break;
    }
  }
  return out;
}

namespace {

// Display order of the cards, and also the list profile_of walks: an instrument without a row here
// would be lost when the picks are read back.
constexpr std::array<std::pair<ip::Instrument, std::string_view>, 4> kCards = {{{ip::Instrument::Piano, "Piano"},
                                                                                {ip::Instrument::Guitar, "Guitar"},
                                                                                {ip::Instrument::Strings, "Violin & Strings"},
                                                                                {ip::Instrument::Voice, "Voice"}}};

// All four stored channels faded by p, rounded half up and capped.
Color32 faded(Color32 c, float p) {
  auto ch = [p](std::uint8_t v) { return base::nearest_byte(p, v); };
  // Alpha is scaled with the colour channels because they are stored premultiplied.
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Blends the stored colour bytes of a and b and ignores their alphas; the alpha given is applied
// last. The difference y - x is an int, so it may be negative.
Color32 mix_rgb(Color32 a, Color32 b, float t, std::uint8_t alpha) {
  auto ch = [t](std::uint8_t x, std::uint8_t y) { return base::nearest_byte(t, y - x, x); };
  return th::from_unmultiplied(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), alpha);
}

// Seeded with a fixed string instead of the window's id stack, so the ids can be made before
// Begin.
std::uint32_t memory_id(const char* key) { return ImHashStr(key, 0, ImHashStr("instrument_welcome")); }

// One bit for each instrument, at its enum value; a byte has room for values 0 to 7.
std::uint8_t bits_of(const ip::InstrumentProfile& p) {
  std::uint8_t bits = 0;
  for (ip::Instrument i : p) bits |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(i));
  return bits;
}

ip::InstrumentProfile profile_of(std::uint8_t bits) {
  ip::InstrumentProfile p;
  for (const auto& [instrument, label] : kCards)
    if (bits & (1u << static_cast<unsigned>(instrument))) p.insert(instrument);
  return p;
}

}  // namespace

// Call once a frame while the picker is open. The result holds monostate until the user answers.
WelcomeChoice render(WelcomeLayout* layout) {
  const th::AppTheme theme = th::active_theme();
  const th::Tokens& tk = th::tokens_for(theme);
  const Color32 heading = tk.text_strong, secondary = tk.text_muted, face = tk.surface_alt,
                tint = th::rgb(tk.accent_wash.r, tk.accent_wash.g, tk.accent_wash.b), border = tk.border,
                accent = tk.accent, ink_rest = tk.text, ink_on = tk.on_accent, check = tk.surface;

  const double now = ImGui::GetTime();
  const std::uint32_t opened_id = memory_id("opened_at"), picked_id = memory_id("picked");
  // On the first frame nothing is stored, so now becomes the opening time and the animation starts
  // at 0.
  const double opened_at = th::temp_get(opened_id).value_or(now);
  th::temp_set(opened_id, opened_at);
  const Opening o = opening_at(now - opened_at);
  if (o.t < 1) th::request_repaint();
  ip::InstrumentProfile picked = profile_of(static_cast<std::uint8_t>(th::temp_get(picked_id).value_or(0)));

  // The local variable theme does not hide the namespace here: a name before :: is looked up among
  // namespaces and types only.
  theme::shield("instrument_welcome_shield");
  const theme::WindowFrame frame = theme::modal_frame_for(theme);
  // 604 is the content width: four cards of 142 and three gaps of 12. Change these together.
  const float width = 604 + frame.margin_left + frame.margin_right;
  ImGuiIO& io = ImGui::GetIO();
  // The window starts 18 points below the screen's centre and rises to it as e reaches 1.
  ImGui::SetNextWindowPos({io.DisplaySize.x / 2, io.DisplaySize.y / 2 + 18 * (1 - o.e)}, ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSizeConstraints({width, 0}, {width, FLT_MAX});
  // The toolkit's own background and border are switched off because the frame is painted by hand
  // below, faded by e.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin_left, frame.margin_top));
  ImGui::Begin("instrument_welcome", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const Rect wr{{win->Pos.x, win->Pos.y}, {win->Pos.x + win->Size.x, win->Pos.y + win->Size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The shadow reaches outside the window, whose own clip rectangle would cut it off.
  dl->PushClipRectFullScreen();
  th::paint(dl, th::ShadowShape{wr, frame.rounding, frame.shadow_offset, frame.shadow_blur, frame.shadow_spread,
                                th::scale_linear(frame.shadow_color, o.e)});
  th::paint(dl, th::RectShape{wr, frame.rounding, th::scale_linear(frame.fill, o.e),
                              {frame.outline.width, th::scale_linear(frame.outline.color, o.e)}});
  dl->PopClipRect();
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, o.e);

  WelcomeChoice choice;
  theme::extra_gap(8);
  {
    const std::string_view title = "What do you play?";
    const Vec2 ts = th::measure_text(title, 28, theme::serif_font(28).family);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (604 - ts.x) / 2);
    theme::label({std::string(title), 28, faded(heading, o.e), theme::serif_font(28).family});
  }
  theme::extra_gap(8);
  theme::label({"Pick one or more. Tessaline puts your instrument's tools and starter scores first. You can change this "
             "any time in Preferences.",
             13.5f, faded(secondary, o.e)},
            604);
  theme::extra_gap(16);
  // Cleared every frame, or the cards appended below would pile up in a layout the caller reuses.
  if (layout) *layout = {};
  for (int i = 0; i < 4; ++i) {
    const auto [instrument, name] = kCards[static_cast<std::size_t>(i)];
    if (i > 0) ImGui::SameLine(0, 12);
    // Keeps the ids "card", "hover" and "on" distinct for each card.
    ImGui::PushID(i);
    theme::Response r = theme::allocate_item(ImGui::GetID("card"), {142, 168});
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Read before the click is handled, so a new pick shows from the next frame.
    const bool on = ip::contains(picked, instrument);
    const float h = th::animate_bool(ImGui::GetID("hover"), r.hovered, 0.15f);
    const float s = th::animate_bool(ImGui::GetID("on"), on, 0.2f);
    const float p = card_entrance(o.t, i);
    // Only the painting is shifted; the clickable area stays put, so a hovered card cannot slide
    // away from the pointer. With p at 0.5 and h at 1 the card is drawn 5 + 3 = 8 points higher.
    const float lift = 10 * (1 - p) + 3 * h;
    const Rect fr = r.rect.translate({0, -lift});
    th::paint(dl, th::RectShape{r.rect.translate({0, 2}), 14,
                                faded(th::from_unmultiplied(0, 0, 0, base::floored_byte(h, 22, 18)), p),
                                {}});
    // The fill's alpha goes from 255 at rest to 36 when picked, leaving a thin wash of the tint.
    th::paint(dl, th::RectShape{fr, 14, faded(mix_rgb(face, tint, s, base::nearest_byte(s, -219, 255)), p), {}});
    // Hovering alone takes the outline halfway to the accent; picking takes it all the way and
    // widens it from 1 to 2 points.
    th::paint(dl, th::RectShape{fr, 14, th::kTransparent,
                                {1 + s, faded(mix_rgb(border, accent, std::clamp(std::max(s, 0.5f * h), 0.0f, 1.0f), 255), p)}});
    // 112 points high, which gives the halo a radius of about 47.
    const Rect figure{{fr.min.x, fr.min.y + 8}, {fr.max.x, fr.min.y + 120}};
    const Color32 ink = faded(mix_rgb(ink_rest, ink_on, s, 255), p);
    const Color32 halo =
        faded(th::from_unmultiplied(accent.r, accent.g, accent.b, base::floored_byte(s, 50, 40)), p);
    th::paint(dl, paint_instrument(instrument, figure, ink, halo));
    th::draw_text_anchored(dl, {fr.center().x, fr.max.y - 26}, {0.5f, 0.5f}, name, 15, faded(heading, p),
                           theme::serif_font(15).family);
    // The badge and its check mark grow with s, and are left out while too small to see.
    if (s > 0.01f) {
      const Vec2 c{fr.max.x - 16, fr.min.y + 16};
      th::paint(dl, th::CircleShape{c, 9 * s, faded(accent, p), {}});
      const float k = s;
      th::paint(dl, th::PathShape{{c + Vec2{-4 * k, 0}, c + Vec2{-k, 3 * k}, c + Vec2{4.5f * k, -3.5f * k}}, false, {},
                                  {1.8f, faded(check, p)}});
    }
    if (r.clicked) {
      ip::toggle(picked, instrument);
    }
    if (layout) layout->cards.push_back(r.rect);
    ImGui::PopID();
  }
  theme::extra_gap(16);
  {
    // Kept because centring the skip text in the 44-point row moves the cursor down, while the
    // button must start at the row's top.
    const float row_y = ImGui::GetCursorPosY();
    const theme::StyledText skip{"Skip for now", 13, faded(secondary, o.e)};
    const Vec2 skip_size = th::measure_text(skip.text, 13);
    ImGui::SetCursorPosY(row_y + (44 - skip_size.y) / 2);
    theme::Response sr = theme::allocate_item(ImGui::GetID("skip"), skip_size);
    th::draw_text(dl, sr.rect.min, skip.text, 13, skip.color);
    if (sr.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (sr.clicked) choice = Skipped{};
    // The 132 and the 48, twice 24, repeat the figures given to primary_sized below. They must
    // agree for the button's right edge to meet the content's.
    const float button_width = std::max(132.0f, th::measure_text("Continue", 16).x + 48);
    ImGui::SameLine();
    ImGui::SetCursorPos({ImGui::GetCursorStartPos().x + 604 - button_width, row_y});
    theme::Response cr = theme::primary_sized("Continue", {132, 44}, 16, 44, 24);
    // Continuing with nothing picked counts as skipping, so Chosen never carries an empty profile.
    if (cr.clicked) choice = picked.empty() ? WelcomeChoice{Skipped{}} : WelcomeChoice{Chosen{picked}};
    if (layout) {
      layout->skip = sr.rect;
      layout->continue_button = cr.rect;
    }
  }
  ImGui::PopStyleVar();
  if (layout) layout->window = wr;
  ImGui::End();
  // Without an answer the picks, with this frame's click, are saved for the next frame. After one,
  // both values go, so a later opening animates afresh with nothing picked.
  if (std::holds_alternative<std::monostate>(choice)) {
    th::temp_set(picked_id, bits_of(picked));
  } else {
    th::temp_remove(picked_id);
    th::temp_remove(opened_id);
  }
  return choice;
}

}  // namespace client::ui::instrument_welcome
