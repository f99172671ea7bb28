#include "client/src/theme/text_edit_widget.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/caret.hpp"
#include "client/src/bidi/utf.hpp"
#include "client/src/text_graphemes/text_graphemes.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"

namespace client::theme {

namespace {

struct ContextEditors {
  std::unordered_map<uint32_t, EditorState> states;
  uint32_t focused = 0;
  uint32_t focus_request = 0;
  uint32_t seen_this_frame = 0;
  std::unordered_set<int> consumed;
  int consumed_frame = -1;
  std::vector<DeletionPress> deletions;  // the presses of frame `deletions_frame`
  int deletions_frame = -1;
  int ahead[2] = {0, 0};  // Backspace and Delete presses taken from lists before the key state showed them
  // The word and line deletions of the list that the grapheme pass left to the editor `left_for`
  // in frame `left_frame`, in their order.
  std::vector<DeletionPress> left;
  uint32_t left_for = 0;
  int left_frame = -1;
};

std::unordered_map<ImGuiContext*, ContextEditors>& all_editors() {
  static std::unordered_map<ImGuiContext*, ContextEditors> all;
  return all;
}

void forget_editors(ImGuiContext* ctx, ImGuiContextHook*) { all_editors().erase(ctx); }

ContextEditors& editors_of(ImGuiContext* ctx) {
  auto it = all_editors().find(ctx);
  if (it != all_editors().end()) return it->second;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Callback = forget_editors;
  ImGui::AddContextHook(ctx, &hook);
  return all_editors()[ctx];
}

ContextEditors& ce() { return editors_of(ImGui::GetCurrentContext()); }

// The presses the grapheme pass of this frame left to the editor `id` (taken once).
std::vector<DeletionPress> take_left_deletions(uint32_t id) {
  ContextEditors& c = ce();
  if (c.left_frame != ImGui::GetFrameCount() || c.left_for != id) return {};
  c.left_frame = -1;
  return std::move(c.left);
}

bool pressed(ImGuiKey k, bool repeat = true) {
  int idx = ImGui::GetKeyIndex(k);
  return idx >= 0 && !key_consumed(idx) && ImGui::IsKeyPressed(idx, repeat);
}

}  // namespace

EditorState& editor_state(uint32_t id) { return ce().states[id]; }
EditorState* find_editor_state(uint32_t id) {
  auto& s = ce().states;
  auto it = s.find(id);
  return it == s.end() ? nullptr : &it->second;
}
bool has_focus(uint32_t id) { return id != 0 && ce().focused == id; }
void request_focus(uint32_t id) {
  ce().focused = id;
  ce().focus_request = id;
}
void surrender_focus(uint32_t id) {
  if (ce().focused == id) ce().focused = 0;
}

void consume_key(int key_index) {
  auto& c = ce();
  if (c.consumed_frame != ImGui::GetFrameCount()) {
    c.consumed.clear();
    c.consumed_frame = ImGui::GetFrameCount();
  }
  c.consumed.insert(key_index);
}

bool key_consumed(int key_index) {
  auto& c = ce();
  return c.consumed_frame == ImGui::GetFrameCount() && c.consumed.count(key_index) > 0;
}

namespace {

// One mask character for each character of `t`: the bullet where the font has one.
std::string masked(std::string_view t, const ImFont* font) {
  const char* mask = font->FindGlyphNoFallback(0x2022) ? "\u2022" : "*";
  std::string out;
  for (unsigned char c : t)
    if ((c & 0xC0) != 0x80) out += mask;
  return out;
}

std::vector<std::size_t> row_starts(const bidi::Galley& g) {
  std::vector<std::size_t> s;
  std::size_t p = 0;
  for (const auto& r : g.rows) {
    s.push_back(p);
    p += r.glyphs.size() + (r.ends_with_newline ? 1 : 0);
  }
  return s;
}

}  // namespace

std::size_t hit_index(const bidi::Galley& g, Vec2 p) {
  if (g.rows.empty()) return 0;
  auto starts = row_starts(g);
  std::size_t ri = 0;
  if (g.row_height > 0)
    ri = static_cast<std::size_t>(std::clamp(std::floor(p.y / g.row_height), 0.0f, float(g.rows.size() - 1)));
  const auto& row = g.rows[ri];
  std::size_t n = row.glyphs.size(), best = 0;
  float best_d = INFINITY;
  for (std::size_t i = 0; i <= n; ++i) {
    float x = i < n ? row.glyphs[i].x : row.right;
    float d = std::fabs(x - p.x);
    if (d < best_d) {  // on equal distance the lower index wins
      best_d = d;
      best = i;
    }
  }
  return starts[ri] + best;
}

CaretPos caret_position(const bidi::Galley& g, std::size_t index) {
  if (g.rows.empty()) return {0, 0};
  auto starts = row_starts(g);
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    const auto& row = g.rows[r];
    std::size_t n = row.glyphs.size();
    bool last = r + 1 == g.rows.size();
    // An index at a wrap boundary belongs to the next row; at a line break to this one.
    if (index < starts[r] + n || (index == starts[r] + n && (row.ends_with_newline || last)))
      return {index - starts[r] < n ? row.glyphs[index - starts[r]].x : row.right, r};
  }
  return {g.rows.back().right, g.rows.size() - 1};
}

EditorOutput text_editor(const char* id, std::string& text, const EditorOptions& o) {
  return text_editor(ImGui::GetID(id), text, o);
}

EditorOutput text_editor(uint32_t id, std::string& text, const EditorOptions& o) {
  EditorOutput out;
  out.id = id;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGuiIO& io = ImGui::GetIO();
  ImFont* font = theme::font_for(o.family, o.font_size);
  const float scale = o.font_size / font->FontSize;
  const float row_h = font->FontSize * scale;
  bidi::Advance adv = [font, scale](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; };
  const float height = o.height > 0 ? o.height : row_h * float(std::max(o.rows, 1)) + 2 * o.margin.y;
  ImVec2 pos = window->DC.CursorPos;
  ImRect bb(pos, ImVec2(pos.x + o.width, pos.y + height));
  ImGui::ItemSize(bb);
  if (!ImGui::ItemAdd(bb, id)) return out;
  out.rect = {{bb.Min.x, bb.Min.y}, {bb.Max.x, bb.Max.y}};
  bool held = false;
  // (a press with Shift held is a press too: it extends the selection)
  bool clicked_btn = ImGui::ButtonBehavior(bb, id, &out.hovered, &held, ImGuiButtonFlags_PressedOnClick);
  if (out.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

  auto& c = ce();
  EditorState& st = c.states[id];
  const double now = ImGui::GetTime();
  const std::string before = text;
  bool was_focused = c.focused == id;
  // A click elsewhere ends editing, once the field has taken what was typed before it: the keys
  // and letters of the click's own frame came while the field had the keyboard.
  bool clicked_away = false;
  if (clicked_btn) {
    c.focused = id;
    out.clicked = true;
    out.click_count = io.MouseClickedCount[0];
  } else if (c.focused == id && io.MouseClicked[0] && !out.hovered) {
    clicked_away = true;
  }
  out.focused = c.focused == id;
  out.lost_focus = was_focused && !out.focused;

  const float wrap = o.multiline ? o.width - 2 * o.margin.x : INFINITY;
  auto lay = [&](std::string_view t) {
    if (o.password) return bidi::bidi_caret_galley(masked(t, font), adv, row_h, wrap);
    if (o.layouter) return o.layouter(t, wrap);
    return bidi::bidi_caret_galley(t, adv, row_h, wrap);
  };
  bidi::Galley g = lay(text);
  auto place = [&](const bidi::Galley& gal) {
    bool right = o.align_right;
    float rows_end = bb.Max.x - o.margin.x;
    if (o.rows_end_for) {
      const std::optional<float> end = o.rows_end_for(text);
      right = end.has_value();
      if (end) rows_end = bb.Min.x + *end;
    }
    float gx = right ? rows_end - gal.width + st.scroll_x : bb.Min.x + o.margin.x - st.scroll_x;
    // One line is centred in the field, but never closer to its top than the vertical margin (a
    // field lower than its line shows the line's top, not text pushed up out of it).
    float gy = o.multiline ? bb.Min.y + o.margin.y - st.scroll_y
                           : bb.Min.y + std::max((height - row_h) * 0.5f, o.margin.y);
    return Vec2{gx, gy};
  };
  Vec2 gpos = place(g);

  Editor ed(text, st, now);
  // Pointer: click, drag, double and triple click.
  if (out.focused && (clicked_btn || (held && ImGui::IsMouseDragging(0, 0.0f)))) {
    Vec2 p{io.MousePos.x - gpos.x, io.MousePos.y - gpos.y};
    out.pointer = {io.MousePos.x, io.MousePos.y};
    out.has_pointer = true;
    std::size_t idx = hit_index(g, p);
    if (clicked_btn) {
      if (out.click_count >= 3) {
        ed.set_cursor({ed.length(), 0});
      } else if (out.click_count == 2 && o.password) {
        ed.set_cursor({ed.length(), 0});
      } else if (out.click_count == 2) {
        auto [s, e] = bidi::word_at(text, idx);
        ed.set_cursor({e, s});
      } else {
        ed.move_to(idx, io.KeyShift && st.cursor.has_value());
      }
    } else {
      out.dragged = true;
      ed.move_to(idx, true);
    }
    st.caret_blink_origin = now;
  }

  if (out.focused) {
    const bool ctrl = io.KeyCtrl || io.KeySuper, shift = io.KeyShift, alt = io.KeyAlt;
    bool edited = false;
    // Committed characters (typing and input-method commits, which the shell queues as typed text).
    std::string typed;
    for (ImWchar ch : io.InputQueueCharacters) {
      if (ch < 0x20 && ch != '\t') continue;
      if (ch == 0x7F) continue;
      if (!o.multiline && ch == '\t') continue;
      bidi::append_utf8(typed, static_cast<char32_t>(ch));
    }
    io.InputQueueCharacters.resize(0);
    if (!typed.empty() && !ctrl) {
      ed.insert(typed);
      edited = true;
    }
    if (pressed(ImGuiKey_Backspace)) {
      if (ctrl || alt)
        ed.delete_word_back();
      else
        ed.backspace();
      edited = true;
    }
    if (pressed(ImGuiKey_Delete)) {
      if (ctrl || alt)
        ed.delete_word_forward();
      else
        ed.delete_forward();
      edited = true;
    }
    // The word and line deletions the grapheme pass left to the editor, after the plain presses
    // it took itself.
    for (const DeletionPress& p : take_left_deletions(id)) {
      if (p.forward)
        ed.delete_word_forward();
      else
        ed.delete_word_back();
      edited = true;
    }
    const bool word_step = (ctrl || alt) && !o.password;
    const bool whole_step = (ctrl || alt) && o.password;
    if (pressed(ImGuiKey_LeftArrow))
      word_step ? ed.move_word_left(shift) : whole_step ? ed.move_to(0, shift) : ed.move_left(shift), edited = true;
    if (pressed(ImGuiKey_RightArrow))
      word_step ? ed.move_word_right(shift) : whole_step ? ed.move_to(ed.length(), shift) : ed.move_right(shift),
          edited = true;
    if (pressed(ImGuiKey_Home)) ed.move_to(0, shift), edited = true;
    if (pressed(ImGuiKey_End)) ed.move_to(ed.length(), shift), edited = true;
    if (o.multiline && (pressed(ImGuiKey_UpArrow) || pressed(ImGuiKey_DownArrow))) {
      bool down = ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_DownArrow));
      CaretPos cp = caret_position(g, ed.cursor().primary);
      float y = (float(cp.row) + (down ? 1.5f : -0.5f)) * row_h;
      if (y >= 0 && y < g.height)
        ed.move_to(hit_index(g, {cp.x, y}), shift);
      else
        ed.move_to(down ? ed.length() : 0, shift);
      edited = true;
    }
    if (ctrl && pressed(ImGuiKey_A, false)) ed.select_all(), edited = true;
    if (ctrl && !o.password && (pressed(ImGuiKey_C, false) || pressed(ImGuiKey_X, false))) {
      std::string sel = ed.selected_text();
      if (!sel.empty()) {
        ImGui::SetClipboardText(sel.c_str());
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_X), false)) ed.backspace();
      }
      edited = true;
    }
    if (ctrl && pressed(ImGuiKey_V, false)) {
      if (const char* clip = ImGui::GetClipboardText()) {
        std::string s(clip);
        if (!o.multiline) std::replace(s.begin(), s.end(), '\n', ' ');
        ed.insert(s);
      }
      edited = true;
    }
    if (ctrl && pressed(ImGuiKey_Z, false)) shift ? ed.redo() : ed.undo(), edited = true;
    if (ctrl && pressed(ImGuiKey_Y, false)) ed.redo(), edited = true;
    if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter)) {
      if (o.multiline && (!o.enter_submits || shift)) {
        ed.insert("\n");
      } else {
        out.submitted = true;
        if (!o.multiline) c.focused = 0;
      }
      edited = true;
    }
    if (pressed(ImGuiKey_Escape, false)) c.focused = 0;
    if (clicked_away) {
      c.focused = 0;
      out.lost_focus = true;
    }
    if (edited) st.caret_blink_origin = now;
    if (text != before) g = lay(text);
    out.focused = c.focused == id;
    if (!st.cursor) st.cursor = ed.cursor();
  }
  out.changed = text != before;
  if (out.changed) theme::request_repaint();

  // Keep the caret in view.
  if (out.focused) {
    CaretPos cp = caret_position(g, ed.cursor().primary);
    if (!o.multiline) {
      float inner = o.width - 2 * o.margin.x;
      float extra = g.width - inner;
      if (extra <= 0) {
        st.scroll_x = 0;
      } else {
        float base_x = o.align_right ? inner - g.width : 0;  // galley x in the inner box at scroll 0
        float vis = base_x + cp.x - st.scroll_x * (o.align_right ? -1.0f : 1.0f);
        if (vis < 0) st.scroll_x += o.align_right ? -vis : vis;
        if (vis > inner) st.scroll_x += o.align_right ? -(vis - inner) : (vis - inner);
      }
    } else {
      float inner = height - 2 * o.margin.y;
      float top = float(cp.row) * row_h - st.scroll_y;
      if (top < 0) st.scroll_y += top;
      if (top + row_h > inner) st.scroll_y += top + row_h - inner;
    }
  }
  gpos = place(g);
  out.galley_pos = gpos;

  // Painting.
  ImDrawList* dl = window->DrawList;
  if (o.frame) {
    Color32 outline = out.focused ? o.look.outline_focused : out.hovered ? o.look.outline_hovered : o.look.outline_idle;
    theme::paint(dl, theme::RectShape{out.rect, o.look.rounding, o.look.background, {o.look.outline_width, outline}});
  }
  if (o.clip_sides)
    dl->PushClipRect(bb.Min, bb.Max, true);
  else
    dl->PushClipRect({0, bb.Min.y}, {io.DisplaySize.x, bb.Max.y}, false);
  if (out.focused && st.cursor && !st.cursor->collapsed() && o.selection.a > 0) {
    auto starts = row_starts(g);
    CursorRange cr = *st.cursor;
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
      std::size_t s = starts[r], n = g.rows[r].glyphs.size();
      if (cr.hi() <= s || cr.lo() >= s + n) continue;
      std::size_t a = std::max(cr.lo(), s) - s, b = std::min(cr.hi(), s + n) - s;
      for (const auto& sp : bidi::selection_spans(g.rows[r], a, b))
        theme::paint(dl, theme::RectShape{
                             {{gpos.x + sp.x0, gpos.y + g.rows[r].top}, {gpos.x + sp.x1, gpos.y + g.rows[r].bottom}},
                             0,
                             o.selection,
                             {}});
    }
  }
  if (text.empty() && !o.hint.empty()) {
    const float hs = o.hint_size > 0 ? o.hint_size : o.font_size;
    float hx = o.align_right ? bb.Max.x - o.margin.x - theme::measure_text(o.hint, hs, o.family).x
                             : bb.Min.x + o.margin.x;
    // A hint of its own size is drawn from the font made for that size, as the same text measures.
    ImFont* hint_font = hs == o.font_size ? font : theme::font_for(o.family, hs);
    const int first = dl->VtxBuffer.Size;
    dl->AddText(hint_font, hs, {hx, gpos.y}, theme::to_toolkit(o.hint_color), o.hint.c_str());
    if (o.hint_italic) theme::slant_since(dl, first, gpos.y + hint_font->Ascent * hs / hint_font->FontSize);
  }
  const uint32_t col = theme::to_toolkit(o.text_color);
  std::string row_text;
  for (const auto& row : g.rows) {
    if (row.display.empty()) continue;
    row_text = bidi::to_utf8(row.display);
    dl->AddText(font, o.font_size, {gpos.x + row.paint_x, gpos.y + row.top}, col, row_text.data(),
                row_text.data() + row_text.size());
  }
  if (out.focused) {
    double blink = std::fmod(now - st.caret_blink_origin, 1.0);
    if (blink < 0.5) {
      CaretPos cp = caret_position(g, ed.cursor().primary);
      float x = std::round(gpos.x + cp.x) + 0.5f, y = gpos.y + float(cp.row) * row_h;
      dl->AddLine({x, y}, {x, y + row_h}, theme::to_toolkit(o.caret_color), 1.5f);
      if (io.ImeSetInputScreenPosFn) io.ImeSetInputScreenPosFn(static_cast<int>(x), static_cast<int>(y + row_h));
    }
    theme::request_repaint_after(0.5 - std::fmod(blink, 0.5));  // the caret's next blink
  }
  if (out.focused) {
    // Tell the window a text field has the keyboard: keys are text, not shortcuts, and the
    // input method is on.
    ImGui::CaptureKeyboardFromApp(true);
    GImGui->WantTextInputNextFrame = 1;
  }
  dl->PopClipRect();
  out.galley = std::move(g);
  return out;
}

}  // namespace client::theme

namespace client::theme {

void set_coming_deletion_presses(ImGuiContext* context, std::vector<DeletionPress> presses) {
  if (!context) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);
  ContextEditors& c = editors_of(context);
  c.deletions = std::move(presses);
  c.deletions_frame = ImGui::GetFrameCount() + 1;  // the frame the next NewFrame begins
  ImGui::SetCurrentContext(previous);
}

bool ToolkitEditorRegion::has_focus(uint32_t id) { return theme::has_focus(id); }

std::optional<bidi::CursorRange> ToolkitEditorRegion::stored_cursor(uint32_t id) {
  EditorState* st = find_editor_state(id);
  if (!st || !st->cursor) return std::nullopt;
  return *st->cursor;
}

bool ToolkitEditorRegion::types_pastes_or_composes() {
  // A composition's frame holds no plain Backspace or Delete press: the input method's filter
  // drops them from a batch that composes, so the editor keeps such a frame anyway.
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.InputQueueCharacters.empty()) return true;
  return (io.KeyCtrl || io.KeySuper) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_V), false);
}

namespace {

bool usable(int idx) { return idx >= 0 && !key_consumed(idx); }

}  // namespace

std::optional<std::vector<DeletionPress>> ToolkitEditorRegion::deletion_presses() {
  const ImGuiIO& io = ImGui::GetIO();
  const bool command = io.KeyCtrl || io.KeySuper;
  const int back = ImGui::GetKeyIndex(ImGuiKey_Backspace), del = ImGui::GetKeyIndex(ImGuiKey_Delete);
  ContextEditors& ctx = ce();
  std::vector<DeletionPress> presses;  // in the order they were made
  listed_ = ctx.deletions_frame == ImGui::GetFrameCount();
  if (!listed_) {
    if (usable(back) && ImGui::IsKeyPressed(back, true)) presses.push_back({.alt = io.KeyAlt, .command = command});
    if (usable(del) && ImGui::IsKeyPressed(del, true))
      presses.push_back({.forward = true, .alt = io.KeyAlt, .command = command});
    return presses;
  }
  // The window's list of this frame's presses. The key state catches up with them over the
  // next frames (one change of a key per frame), so a fresh press it shows was either taken
  // from a list already (counted in `ahead`) or is one that an earlier frame left to the
  // editor's own handling and still waits; held-key repeats appear in the list only.
  if (!usable(back) || !usable(del)) return std::nullopt;  // an earlier pass of the frame acted on the keys
  for (const auto& p : ctx.deletions) {
    presses.push_back(p);
    if (!p.repeat) ++ctx.ahead[p.forward ? 1 : 0];
  }
  for (int k : {0, 1}) {
    const int idx = k ? del : back;
    if (!usable(idx) || !ImGui::IsKeyPressed(idx, false)) continue;
    if (ctx.ahead[k] > 0)
      --ctx.ahead[k];
    else
      presses.push_back({.forward = k == 1, .alt = io.KeyAlt, .command = command});
  }
  return presses;
}

void ToolkitEditorRegion::remove_presses(uint32_t id, const std::vector<DeletionPress>& taken,
                                         std::vector<DeletionPress> left) {
  const int back = ImGui::GetKeyIndex(ImGuiKey_Backspace), del = ImGui::GetKeyIndex(ImGuiKey_Delete);
  if (!listed_) {
    // From the keys' state: the editor's own handling of a key still acts unless it is taken.
    for (const auto& p : taken) consume_key(p.forward ? del : back);
    return;
  }
  // With the window's list, the keys' own state (the toolkit's repeats included) never acts:
  // the presses left are handed to the editor in their order.
  if (usable(back)) consume_key(back);
  if (usable(del)) consume_key(del);
  if (left.empty()) return;
  ContextEditors& ctx = ce();
  ctx.left = std::move(left);
  ctx.left_for = id;
  ctx.left_frame = ImGui::GetFrameCount();
}

void ToolkitEditorRegion::store_cursor(uint32_t id, std::size_t c) {
  if (EditorState* st = find_editor_state(id)) st->cursor = bidi::CursorRange{c, c};
}

}  // namespace client::theme
