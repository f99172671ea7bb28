#include "client/src/markdown/render.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/caret.hpp"
#include "client/src/bidi/galley.hpp"
#include "client/src/bidi/utf.hpp"
#include "client/src/markdown/markup.hpp"
#include "client/src/text_graphemes/text_graphemes.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "base/src/whole_numbers.hpp"

extern char** environ;

namespace client::markdown {

using namespace client::theme;

namespace {

using theme::dl;

std::function<void(const std::string&)>& opener() {
  static std::function<void(const std::string&)> f = [](const std::string& url) {
    // Started without a shell: the URL is one argument and cannot change the command.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, WNOHANG);
    }
  };
  return f;
}

std::string_view span_text(const Span& s) {
  return std::visit([](const auto& v) -> std::string_view { return v.text; }, s);
}

}  // namespace

void set_link_opener(std::function<void(const std::string&)> f) { opener() = std::move(f); }

namespace {

// Left-to-right rows that take the available width: pieces of text are placed from the left and
// a piece that does not fit the rest of a row starts the next one. A word wider than a whole row
// is cut between characters.
class RowFlow {
 public:
  // Rows are `row` high (at least the text's size), the text centred in them.
  RowFlow(ImVec2 start, float width, float size, float row)
      : left_(start.x),
        right_(start.x + std::max(width, 1.0f)),
        x_(start.x),
        y_(start.y),
        size_(size),
        row_(std::max(row, size)),
        font_(font_for(Family::Proportional, size)) {}

  float width_of(std::string_view s) const {
    return font_->CalcTextSizeA(size_, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
  }

  // Places `text` word by word; returns the rectangles it covers (for a link's hover and click).
  std::vector<ImRect> place(std::string_view text, Color32 color, bool strong) {
    std::vector<ImRect> covered;
    std::size_t i = 0;
    while (i < text.size()) {
      // A word with the blanks after it; the blanks may hang past the row's end.
      std::size_t j = i;
      while (j < text.size() && text[j] != ' ') ++j;
      std::size_t k = j;
      while (k < text.size() && text[k] == ' ') ++k;
      std::string_view word = text.substr(i, j - i), blanks = text.substr(j, k - j);
      float w = width_of(word);
      if (x_ + w > right_ && x_ > left_) new_row();
      while (x_ + w > right_ && !word.empty()) {  // longer than a row: cut it
        std::size_t cut = fitting_prefix(word, right_ - x_);
        if (cut == 0) cut = std::max<std::size_t>(1, bidi::byte_offset(word, 1));
        draw(word.substr(0, cut), color, strong, covered);
        word.remove_prefix(cut);
        new_row();
        w = width_of(word);
      }
      draw(word, color, strong, covered);
      draw(blanks, color, strong, covered);
      i = k;
    }
    return covered;
  }

  void space(float w) {
    if (x_ + w > right_ && x_ > left_) new_row();
    x_ += w;
  }
  float height(float start_y) const { return y_ + row_ - start_y; }

 private:
  void new_row() {
    x_ = left_;
    y_ += row_;
  }
  std::size_t fitting_prefix(std::string_view word, float room) const {
    std::size_t best = 0;
    for (std::size_t p = 0; p < word.size();) {
      const std::size_t next = p + std::max<std::size_t>(1, bidi::byte_offset(word.substr(p), 1));
      if (width_of(word.substr(0, next)) > room) break;
      best = p = next;
    }
    return best;
  }
  void draw(std::string_view s, Color32 color, bool strong, std::vector<ImRect>& covered) {
    if (s.empty()) return;
    const float w = width_of(s);
    const uint32_t col = to_toolkit(color);
    const float top = y_ + (row_ - size_) / 2;
    dl()->AddText(font_, size_, ImVec2(x_, top), col, s.data(), s.data() + s.size());
    if (strong) dl()->AddText(font_, size_, ImVec2(x_ + 0.6f, top), col, s.data(), s.data() + s.size());
    covered.emplace_back(ImVec2(x_, y_), ImVec2(x_ + w, y_ + row_));
    x_ += w;
  }

  float left_, right_, x_, y_, size_, row_;
  ImFont* font_;
};

void follow_link(const std::vector<ImRect>& covered, const std::string& url) {
  if (!ImGui::IsWindowHovered()) return;
  for (const ImRect& r : covered) {
    if (!ImGui::IsMouseHoveringRect(r.Min, r.Max)) continue;
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsMouseClicked(0)) opener()(url);
    return;
  }
}

// Right-to-left rows that take the available width: items are placed from the right edge, an
// item that does not fit what is left of a row starts the next one, and each row is as tall as
// the toolkit's interaction height or its tallest item, its items centred in it.
class RightToLeftFlow {
 public:
  struct Line {
    float x, y;  // from the piece's top-left corner
    std::string shown;
    Color32 color;
  };
  struct Piece {
    float width, height;
    std::vector<Line> lines;
    const Link* link;  // the link the piece shows, followed on a click
  };

  RightToLeftFlow(ImVec2 start, float width, float row, ImFont* font, float size)
      : left_(start.x),
        right_edge_(start.x + std::max(width, 1.0f)),
        right_(right_edge_),
        y_(start.y),
        row_(std::max(row, size)),
        font_(font),
        size_(size) {}

  float room() const { return right_ - left_; }
  bool row_started() const { return right_ < right_edge_; }
  void space(float w) {
    if (w > room() && row_started()) next_row();
    right_ -= w;
  }
  void place(Piece piece) {
    if (piece.width > room() && row_started()) next_row();
    right_ -= piece.width;
    placed_.push_back({right_, std::move(piece)});
  }
  void next_row() {
    y_ += flush();
    right_ = right_edge_;
  }
  // Draws the last row; the bottom of the rows.
  float finish() { return y_ + flush(); }

 private:
  // Draws the row's items centred in it; the row's height.
  float flush() {
    float height = row_;
    for (const auto& [x, piece] : placed_) height = std::max(height, piece.height);
    for (const auto& [x, piece] : placed_) {
      const float top = y_ + (height - piece.height) / 2;
      for (const Line& line : piece.lines)
        dl()->AddText(font_, size_, ImVec2(x + line.x, top + line.y), to_toolkit(line.color), line.shown.c_str());
      if (piece.link) follow_link({ImRect(ImVec2(x, top), ImVec2(x + piece.width, top + piece.height))}, piece.link->url);
    }
    placed_.clear();
    return height;
  }

  float left_, right_edge_, right_, y_, row_;
  ImFont* font_;
  float size_;
  std::vector<std::pair<float, Piece>> placed_;
};

}  // namespace

void render(std::string_view text) {
  Tokens t = tokens();
  const float body = body_text_size();
  for (const Block& block : parse(text)) {
    if (std::holds_alternative<Blank>(block)) {
      theme::extra_gap(6);
      continue;
    }
    const bool rtl = block_direction(block);
    std::optional<std::string> marker = marker_text(block, rtl);
    const std::vector<Span>* spans = nullptr;
    if (auto* p = std::get_if<Paragraph>(&block)) spans = &p->spans;
    if (auto* p = std::get_if<Bullet>(&block)) spans = &p->spans;
    if (auto* p = std::get_if<Numbered>(&block)) spans = &p->spans;
    float avail = ImGui::GetContentRegionAvail().x;
    ImVec2 start = ImGui::GetCursorScreenPos();
    if (!rtl) {
      RowFlow flow(start, avail, body, kInteractionHeight);
      if (marker) {
        flow.space(8);
        flow.place(*marker, t.accent, false);
        flow.space(6);
      }
      for (const Span& s : *spans) {
        if (auto* l = std::get_if<Link>(&s)) {
          follow_link(flow.place(bidi::bidi_reshape(l->text), t.accent, false), l->url);
        } else {
          flow.place(bidi::bidi_reshape(span_text(s)), t.text, std::holds_alternative<Bold>(s));
        }
      }
      ImGui::Dummy(ImVec2(avail, flow.height(start.y)));
      continue;
    }
    // Right to left: items placed from the right. Plain and bold spans are shaped, wrapped by
    // words and right-aligned (they look the same here); a link shows its reshaped text.
    ImFont* font = font_for(Family::Proportional, body);
    const float scale = body / font->FontSize;
    bidi::Advance adv = [font, scale](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; };
    const float row_h = font->FontSize * scale;
    RightToLeftFlow flow(start, avail, kInteractionHeight, font, body);
    using Line = RightToLeftFlow::Line;
    if (marker) {
      flow.space(8);
      const float w = font->CalcTextSizeA(body, FLT_MAX, 0, marker->data(), marker->data() + marker->size()).x;
      flow.place({w, row_h, {Line{0, 0, *marker, t.accent}}, nullptr});
      flow.space(6);
    }
    for (const Span& s : *spans) {
      if (const auto* l = std::get_if<Link>(&s)) {
        std::string shown = bidi::bidi_reshape(l->text);
        const float w = font->CalcTextSizeA(body, FLT_MAX, 0, shown.data(), shown.data() + shown.size()).x;
        flow.place({w, row_h, {Line{0, 0, std::move(shown), t.accent}}, l});
        continue;
      }
      // Laid out in what is left of the row; a block whose first word does not fit there starts
      // the next row, laid out again in its whole width.
      auto block = [&](float wrap) {
        bidi::Galley g = bidi::bidi_galley(span_text(s), adv, row_h, wrap);
        RightToLeftFlow::Piece piece{g.width, std::max(g.height, row_h), {}, nullptr};
        for (const auto& row : g.rows) piece.lines.push_back(Line{row.paint_x, row.top, bidi::to_utf8(row.display), t.text});
        return piece;
      };
      RightToLeftFlow::Piece piece = block(flow.room());
      if (piece.width > flow.room() + 0.5f && flow.row_started()) {
        flow.next_row();
        piece = block(flow.room());
      }
      flow.place(std::move(piece));
    }
    ImGui::Dummy(ImVec2(avail, flow.finish() - start.y));
  }
}

// width × 3 is exact in double precision, so only the division rounds (a width of 303.333313 asks
// 3.4999998 rows, which in single precision came out as 3.5 and so 4).
int composer_rows(float width) { return std::clamp(static_cast<int>(std::lround(base::product_of(width, 3) / 260)), 3, 6); }

namespace {

struct CardLook {
  Color32 fill, outline;
  float shadow_y, blur;
  Color32 shadow;
};
CardLook composer_card(AppTheme th) {
  switch (th) {
    case AppTheme::DarkRosewood: return {rgba(25, 23, 21, 245), rgba(110, 89, 24, 60), 6, 14, rgba(0, 0, 0, 110)};
    case AppTheme::IvoryWhite: return {rgb(255, 255, 255), rgb(210, 210, 215), 4, 10, rgba(0, 0, 0, 25)};
    case AppTheme::Nocturn: return {rgb(248, 251, 255), rgb(204, 218, 234), 4, 10, rgba(0, 0, 0, 25)};
    default: return {rgb(250, 245, 237), rgb(216, 200, 176), 4, 10, rgba(0, 0, 0, 25)};
  }
}

// The toolbar's buttons: padding 4 x 2 and at least 26 x 22.
struct FramelessSize {
  Vec2 padding{4, 2};
  Vec2 min{26, 22};
};

bool frameless(const char* text, float size, Color32 color, const char* tip, bool strong = true,
               FramelessSize fit = {}) {
  Tokens t = tokens();
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  Vec2 ts = measure_text(text, size);
  Vec2 sz{std::max(ts.x + 2 * fit.padding.x, fit.min.x), std::max(ts.y + 2 * fit.padding.y, fit.min.y)};
  ImRect bb(w->DC.CursorPos, ImVec2(w->DC.CursorPos.x + sz.x, w->DC.CursorPos.y + sz.y));
  ImGui::ItemSize(bb);
  ImGuiID id = ImGui::GetID(text);
  theme::Response r;
  r.id = id;
  r.rect = {{bb.Min.x, bb.Min.y}, {bb.Max.x, bb.Max.y}};
  if (ImGui::ItemAdd(bb, id)) r.clicked = ImGui::ButtonBehavior(bb, id, &r.hovered, &r.held);
  // Hovered or pressed: the wash, in the corners every widget of the base visuals has.
  const ImGuiStyle* base = base_style();
  if (r.hovered || r.held) paint(dl(), RectShape{r.rect, base ? base->FrameRounding : 6, t.accent_wash, {}});
  draw_text_anchored(dl(), r.rect.center(), {0.5f, 0.5f}, text, size, color);
  if (strong) draw_text_anchored(dl(), r.rect.center() + Vec2{0.6f, 0}, {0.5f, 0.5f}, text, size, color);
  if (tip) r.compact_tooltip(tip);
  return r.clicked;
}

}  // namespace

ComposerOutput render_comment_composer_with_sign(const char* id_str, std::string& text, CommentSignDraft* sign,
                                                 bool* private_flag, std::string_view hint_text, float width) {
  ComposerOutput out;
  Tokens t = tokens();
  ImGuiID id = ImGui::GetID(id_str);
  std::size_t n = bidi::char_count(text), lo = n, hi = n;
  if (auto* st = theme::find_editor_state(id); st && st->cursor) {
    lo = std::min(st->cursor->lo(), n);
    hi = std::min(st->cursor->hi(), n);
  }
  CardLook look = composer_card(active_theme());
  ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawListSplitter sp;
  sp.Split(dl(), 2);
  sp.SetCurrentChannel(dl(), 1);
  ImGui::SetCursorScreenPos(ImVec2(p.x + 10, p.y + 10));
  ImGui::BeginGroup();
  ImGui::PushItemWidth(width);
  std::optional<MarkupAction> action;
  // The toolbar's row: 2 points between its buttons; below it the usual spacing, then 6 more.
  if (frameless("B", 12, t.accent, "Bold \u2014 **text**")) action = MarkupAction::Bold;
  ImGui::SameLine(0, 2);
  if (frameless("\u2022", 12, t.accent, "Bullet list \u2014 - item")) action = MarkupAction::BulletList;
  ImGui::SameLine(0, 2);
  if (frameless("1.", 12, t.accent, "Numbered list \u2014 1. item")) action = MarkupAction::NumberedList;
  ImGui::SameLine(0, 2);
  if (frameless("\U0001F517", 12, t.accent, "Link \u2014 [text](url)")) action = MarkupAction::Link;
  theme::extra_gap(6);
  const bool rtl = bidi::holds_rtl(text);
  {
    theme::ToolkitEditorRegion ui;
    text_graphemes::grapheme_key_prepass(ui, id, text);
  }
  theme::EditorOptions o;
  o.multiline = true;
  // Enter without Shift sends the comment and Shift+Enter breaks the line. The editor reads the
  // Enter in its place among the frame's keys, after the letters typed before it.
  o.enter_submits = true;
  o.width = width;
  o.rows = composer_rows(width);
  o.align_right = rtl;
  o.hint = std::string(hint_text);
  o.hint_color = t.text_muted;
  o.hint_size = 12;
  o.font_size = 14;
  o.text_color = t.text;
  o.caret_color = t.text_strong;
  // The region's background and selection fill are the composer's; its outlines and corners are
  // the base visuals of the theme, the field being edited outlined as a selection is.
  o.selection = t.accent_wash;
  const AppTheme th = active_theme();
  o.look = {t.field, widget_look(th, WidgetState::Idle).outline, widget_look(th, WidgetState::Hovered).outline,
            selection_look(th).outline, 1, 6};
  o.layouter = bidi::create_bidi_layouter(theme::font_for(Family::Proportional, 14), 14);
  auto ed = theme::text_editor(id, text, o);
  out.response.id = ed.id;
  out.response.rect = ed.rect;
  out.response.hovered = ed.hovered;
  out.response.clicked = ed.clicked;
  out.response.changed = ed.changed;
  out.response.submitted = ed.submitted;
  theme::extra_gap(6);
  bool changed = false;
  // The picker's tiles and the switch's label take the composer's width, not the window's.
  const float content_right = p.x + 10 + width;
  if (sign) {
    theme::with_right_edge(content_right, [&] { changed |= sign_picker(*sign); });
    theme::extra_gap(4);
  }
  if (private_flag) {
    theme::with_right_edge(content_right, [&] {
      // The toolkit's own check box, its label small and muted (the alarm's switch is the styled one).
      changed |= theme::checkbox("Private note (only you can see this)", private_flag, 11, t.text_muted);
      theme::Response r;
      r.rect = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
      r.hovered = ImGui::IsItemHovered();
      r.compact_tooltip("Only you will see this comment. It is hidden, not encrypted.");
    });
    theme::extra_gap(4);
  }
  ImVec2 row = ImGui::GetCursorScreenPos();
  theme::label({"Shift+Enter for a new line", 10, t.text_muted});
  // Save and Cancel, laid out from the right edge.
  // Both are buttons of the usual padding; Cancel stands one item spacing left of Save.
  const Vec2 pad{ImGui::GetStyle().FramePadding.x, ImGui::GetStyle().FramePadding.y};
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  Vec2 ss = measure_text("Save", 11), cs = measure_text("Cancel", 11);
  float save_w = ss.x + 2 * pad.x, h = ss.y + 2 * pad.y;
  Rect save_r{{row.x + width - save_w, row.y}, {row.x + width, row.y + h}};
  ImGui::SetCursorScreenPos(ImVec2(save_r.min.x - gap - (cs.x + 2 * pad.x), row.y));
  out.cancel = frameless("Cancel", 11, t.text_muted, nullptr, false, {pad, {0, 0}});
  ImGui::SameLine(0, gap);
  ImGui::SetCursorScreenPos(ImVec2(save_r.min.x, row.y));
  // A button of the base visuals in the accent fill: its outline follows its state.
  if (theme::filled_button("Save##save", ImVec2(save_w, h), t.accent, 4, 11, t.on_accent)) out.save = true;
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  Rect content{{p.x + 10, p.y + 10}, {p.x + 10 + width, ImGui::GetItemRectMax().y}};
  Rect card{{p.x, p.y}, {content.max.x + 10, content.max.y + 10}};
  sp.SetCurrentChannel(dl(), 0);
  dl()->PushClipRectFullScreen();
  paint(dl(), ShadowShape{card, 10, {0, look.shadow_y}, look.blur, 0, look.shadow});
  dl()->PopClipRect();
  paint(dl(), RectShape{card, 10, look.fill, {1, look.outline}});
  sp.Merge(dl());
  ImGui::SetCursorScreenPos(ImVec2(p.x, card.max.y));
  ImGui::Dummy(ImVec2(card.width(), 0));
  out.hovered = ImGui::IsMouseHoveringRect(ImVec2(content.min.x, content.min.y), ImVec2(content.max.x, content.max.y));
  if (action) {
    MarkupResult m = apply_markup(text, lo, hi, *action);
    text = m.text;
    theme::editor_state(id).cursor = theme::CursorRange{m.end, m.start};
    theme::request_focus(id);
    request_repaint();
  } else if (changed) {
    theme::request_focus(id);
    request_repaint();
  }
  out.changed = action.has_value() || changed;
  return out;
}

}  // namespace client::markdown
