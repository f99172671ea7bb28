#include "client/src/markdown/sign_picker.hpp"
#include "client/src/theme/base_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/canvas/comment_sign_paint/comment_sign_paint.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/controls.hpp"

namespace client::markdown {

using namespace client::theme;
using theme::dl;

std::string dwell_text(uint32_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", ms / 1000.0);
  return buf;
}

namespace {

struct SignChoice {
  const char* label;
  const char* tooltip;
  std::optional<Color32> color;  // none: the theme's accent
};
const SignChoice kSigns[] = {
    {"None", "A plain comment", std::nullopt},
    {"Eyes", "Eyes Up", rgb(210, 160, 92)},
    {"Caution", "Caution / Accidental", rgb(245, 165, 35)},
    {"Stop", "Don't Rush", rgb(205, 45, 45)},
    {"Shift", "Finger Shift", rgb(48, 44, 40)},
    {"Breath", "Breath / Pause", rgb(237, 228, 214)},
};

}  // namespace

DwellColors dwell_colors(uint8_t kind) {
  const Color32 sign = kind == 3 ? rgb(205, 45, 45) : rgb(245, 165, 35);
  const auto third_off = [](uint8_t c) { return static_cast<uint8_t>(c * 2 / 3); };
  const Color32 darkened = rgb(third_off(sign.r), third_off(sign.g), third_off(sign.b));
  return {sign, darkened, darkened, darkened, sign};
}

theme::Rect dwell_knob_rect(theme::Rect frame, float t, float grab) {
  constexpr float kPad = 2;  // the toolkit's slider keeps its grab this far inside the frame
  const float usable = std::max(0.0f, frame.width() - 2 * kPad);
  const float side = std::min(grab, usable);
  const float lo = frame.min.x + kPad + side / 2, hi = frame.max.x - kPad - side / 2;
  const float x = lo + (hi - lo) * std::clamp(t, 0.0f, 1.0f);
  return {{x - side / 2, frame.min.y + kPad}, {x + side / 2, frame.max.y - kPad}};
}

namespace {

// The card of the anti-rush alarm under a Caution (2) or Stop (3) sign: the alarm's switch and,
// while it is on, the dwell pill and the dwell slider, in the sign's colours.
void alarm_card(CommentSignDraft& d, const Tokens& t) {
  const DwellColors dc = dwell_colors(d.kind);
  const Color32 k = dc.sign, edge = dc.darkened;
  ImVec2 p = ImGui::GetCursorScreenPos();
  float avail = ImGui::GetContentRegionAvail().x;
  ImDrawListSplitter sp;
  sp.Split(dl(), 2);
  sp.SetCurrentChannel(dl(), 1);
  ImGui::SetCursorScreenPos(ImVec2(p.x + 8, p.y + 6));
  ImGui::BeginGroup();
  ImGui::PushItemWidth(avail - 16);
  theme::fancy_checkbox(d.alarm, {"Anti-Rush Alarm", 11.5f, t.text, Family::Proportional, false, true})
      .compact_tooltip("Sound an alert if the page is turned before the dwell time.");
  if (d.alarm) {
    std::string pill = dwell_text(d.dwell_ms);
    Vec2 ps = measure_text(pill, 11.5f);
    Vec2 size{ps.x + 16, ps.y + 6};
    Rect pr{{p.x + avail - 8 - size.x, ImGui::GetItemRectMin().y},
            {p.x + avail - 8, ImGui::GetItemRectMin().y + size.y}};
    paint(dl(), RectShape{pr, size.y / 2, k, {1, edge}});
    draw_text_anchored(dl(), pr.center(), {0.5f, 0.5f}, pill, 11.5f, d.kind == 3 ? kWhite : rgb(40, 30, 18));
    theme::extra_gap(4);
    float s = d.dwell_ms / 1000.0f;
    // The rail takes the idle fill in every state; the knob the fill of the slider's state: the
    // darkened colour at rest, the sign's colour hovered or held. The toolkit's grab is left
    // unpainted and the knob drawn over it with the thin outline a slider knob has, so that at
    // rest it still stands out from a rail of its own colour.
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, 0);
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, 0);
    ImGui::SetNextItemWidth(avail - 16);
    // The slider shows no value of its own: the pill above holds the dwell.
    if (theme::slider_float("##dwell", &s, 1.0f, 10.0f, "", theme::StateFills{dc.rail, dc.rail, dc.rail})) {
      s = std::round(s * 2) / 2;  // steps of 0.5 s
      d.dwell_ms = clamp_dwell(static_cast<uint32_t>(std::lround(s * 1000)));
    }
    ImGui::PopStyleColor(2);
    {
      const bool lit = ImGui::IsItemHovered() || ImGui::IsItemActive();
      const Rect frame{{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                       {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
      const Rect knob = dwell_knob_rect(frame, (s - 1.0f) / 9.0f, ImGui::GetStyle().GrabMinSize);
      paint(dl(), RectShape{knob, ImGui::GetStyle().GrabRounding, lit ? dc.knob_lit : dc.knob_idle, {1, t.text}});
    }
    theme::Response sr;
    sr.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
               {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    sr.hovered = ImGui::IsItemHovered();
    sr.compact_tooltip("How long the reader must stay on this page");
    ImVec2 q = ImGui::GetCursorScreenPos();
    draw_text(dl(), {q.x, q.y}, "1.0 s", 9.5f, t.text_muted);
    draw_text_anchored(dl(), {q.x + avail - 16, q.y}, {1, 0}, "10.0 s", 9.5f, t.text_muted);
    ImGui::Dummy(ImVec2(avail - 16, 12));
  }
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  float bottom = ImGui::GetItemRectMax().y + 6;
  sp.SetCurrentChannel(dl(), 0);
  paint(dl(), RectShape{{{p.x, p.y}, {p.x + avail, bottom}}, 8, t.field, {1, edge}});
  sp.Merge(dl());
  ImGui::SetCursorScreenPos(ImVec2(p.x, bottom));
  ImGui::Dummy(ImVec2(avail, 0));
}

}  // namespace

bool sign_picker(CommentSignDraft& d) {
  const CommentSignDraft before = d;
  Tokens t = tokens();
  theme::label({"Sign", 10.5f, t.text_muted, Family::Proportional, false, true});
  theme::extra_gap(2);
  float tile_w = std::floor((ImGui::GetContentRegionAvail().x - 8) / 3);
  bool clicked = false;
  // Rows of three tiles 4 points apart; each row followed by 4 points of space.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, ImGui::GetStyle().ItemSpacing.y));
  for (uint8_t k = 0; k < 6; ++k) {
    if (k % 3 != 0) ImGui::SameLine(0, 4);
    ImGui::PushID(k);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    ImRect bb(w->DC.CursorPos, ImVec2(w->DC.CursorPos.x + tile_w, w->DC.CursorPos.y + 32));
    ImGui::ItemSize(bb);
    ImGuiID id = ImGui::GetID("##tile");
    theme::Response r;
    r.id = id;
    r.rect = {{bb.Min.x, bb.Min.y}, {bb.Max.x, bb.Max.y}};
    if (ImGui::ItemAdd(bb, id)) r.clicked = ImGui::ButtonBehavior(bb, id, &r.hovered, &r.held);
    r.compact_tooltip(kSigns[k].tooltip);
    bool sel = d.kind == k;
    Color32 col = kSigns[k].color.value_or(t.accent);
    Stroke outline = sel ? Stroke{1.6f, col} : r.hovered ? Stroke{1.0f, t.text_muted} : Stroke{};
    paint(dl(), RectShape{r.rect, 7, sel ? t.accent_wash : t.field, outline});
    float cy = r.rect.center().y;
    paint(dl(), canvas::comment_sign_paint::badge_shapes({{r.rect.min.x + 4, cy - 11.75f}, {r.rect.min.x + 32, cy + 10.25f}}, k));
    draw_text_anchored(dl(), {r.rect.min.x + 38, cy}, {0, 0.5f}, kSigns[k].label, 11.5f, sel ? t.text : t.text_muted);
    if (r.clicked) {
      d.kind = k;
      clicked = true;
    }
    ImGui::PopID();
    if (k % 3 == 2) theme::extra_gap(4);
  }
  ImGui::PopStyleVar();
  if (d.kind == 2 || d.kind == 3) {
    alarm_card(d, t);
  } else {
    d.alarm = false;
  }
  return clicked || d.kind != before.kind || d.alarm != before.alarm || d.dwell_ms != before.dwell_ms;
}

}  // namespace client::markdown
