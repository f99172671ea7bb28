/*
 * Draws the account settings and the dialogs of the account's deletion, and turns what the user
 * picks into calls on the auth controller. render_settings draws from plain inputs and returns at
 * most one action; render_settings_window prepares those inputs, ends the window and only then
 * hands the action to apply_settings_action. Deletion goes in steps: the controller's answers are
 * moved into the window's state, which decides the step shown, and a final question comes before
 * the request. Once the account is deleted, take_account_deletion closes the settings and leaves
 * either a summary to show or a sign-out request.
 */
#include "client/src/account/settings_window.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/src/hash.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/account/account.hpp"
#include "client/src/preferences/preferences_controls.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"

namespace client::account {

namespace {

namespace sa = settings_action;
namespace th = client::theme;
namespace rules = shared::signup_rules;

// The product's address on the web, where the public profile is edited.
constexpr std::string_view kWebAddress = "tessaline.app";
constexpr th::Color32 kNoticeError = th::rgb(0xD6, 0x6A, 0x54);
constexpr th::Color32 kNoticeGood = th::rgb(0xA7, 0xC8, 0x78);

// Gathers a frame's results while the pages are drawn: texts and rectangles in the layout, the
// user's pick in `action`. There is one slot, so a later click in the same frame replaces an
// earlier one.
struct Drawer {
  SettingsLayout& layout;
  std::optional<SettingsAction> action;

  void text(std::string line, float size, th::Color32 color) {
    // The wrap width is held at 1 or more, since the space left on a line can be zero or less.
    theme::label({line, size, color}, std::max(1.0f, ImGui::GetContentRegionAvail().x));
    layout.texts.push_back(std::move(line));
  }
  void caption(std::string line) { text(std::move(line), 12, th::tokens().text_muted); }
  theme::Response chip(const std::string& label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    theme::Response r = theme::toggle_chip(label, false);
    ImGui::EndDisabled();
    where = r.rect;
    layout.texts.push_back(label);
    // A disabled chip's click is dropped here as well, so callers can test `clicked` alone.
    r.clicked = r.clicked && enabled;
    return r;
  }
  theme::Response link(const std::string& label, theme::Rect& where, bool enabled = true, float size = 14) {
    ImGui::BeginDisabled(!enabled);
    theme::Response r = theme::add(theme::ButtonSpec{{label, size, enabled ? th::tokens().accent : th::tokens().text_faint},
                                            th::kTransparent, th::kTransparent, 0, 0, {0, 0}, {2, 2}});
    ImGui::EndDisabled();
    where = r.rect;
    layout.texts.push_back(label);
    r.clicked = r.clicked && enabled;
    return r;
  }
  void field(const char* id, std::string& value, std::string_view hint) {
    // Narrower than 320 only when the space is: with 250 left the field is 250 wide.
    const float width = std::min(320.0f, ImGui::GetContentRegionAvail().x);
    theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{id, value, hint}, theme::style_fields, width, 44, 12);
  }
};

// A framed card of the theme around the content: 16 points of margin left and right, 12 above
// and below, corner radius 20, the full width.
void card(const char* id, const std::function<void()>& content) {
  const th::Tokens& t = th::tokens();
  const th::Color32 fill = th::active_theme() == th::AppTheme::Spruce ? th::rgb(0xFA, 0xF5, 0xEC) : t.surface;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The frame's height is known only once the content is laid out, yet the frame must lie beneath
  // it. So the content goes into channel 1 first and the frame into channel 0 afterwards; Merge
  // puts channel 0 underneath.
  ImDrawListSplitter split;
  split.Split(dl, 2);
  split.SetCurrentChannel(dl, 1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // Scopes the widgets' ids to the card, so equal labels in two cards do not clash.
  ImGui::PushID(id);
  // The outer group makes the card with its margins one item for the layout; the inner one
  // measures the content alone.
  ImGui::BeginGroup();
  ImGui::SetCursorScreenPos({start.x + 16, start.y + 12});
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
  // ImGui takes the wrap position from the window's left edge, so the window's x is subtracted. A
  // card at 300, 400 wide, in a window at 280 wraps at 300 + 400 - 16 - 280 = 404.
  ImGui::PushTextWrapPos(start.x + width - 16 - ImGui::GetWindowPos().x);
  content();
  ImGui::PopTextWrapPos();
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  // The inner group is the last item at this point, so this must be read before anything else is
  // added.
  const float bottom = ImGui::GetItemRectMax().y + 12;
  ImGui::SetCursorScreenPos({start.x, bottom});
  // An empty item of full width at the lower edge stretches the outer group to the card's whole
  // size.
  ImGui::Dummy({width, 0});
  ImGui::EndGroup();
  ImGui::PopID();
  split.SetCurrentChannel(dl, 0);
  th::paint(dl, th::RectShape{{{start.x, start.y}, {start.x + width, bottom}}, 20, fill, {1, t.border}});
  split.Merge(dl);
}

void page_heading(Drawer& d, const char* title, const char* subtitle) {
  d.text(title, 15, th::tokens().text_strong);
  d.text(subtitle, 12, th::tokens().text_muted);
  theme::extra_gap(8);
}

void identity_badge(const api::Identity& id, Drawer& d) {
  const std::string name = id.roster_name();
  const th::Tokens& t = th::tokens();
  static constexpr th::Color32 kAvatars[5] = {th::rgb(0xD2, 0xA0, 0x5C), th::rgb(0x94, 0x55, 0x17),
                                              th::rgb(0x38, 0x75, 0x22), th::rgb(0x1C, 0x69, 0xC4),
                                              th::rgb(0x8B, 0x5C, 0xF6)};
  theme::Response r = theme::allocate_item(ImGui::GetID("##avatar"), {32, 32}, false);
  th::Shapes face;
  th::paint_monogram(face, r.rect.center(), 15, th::monogram_initials(name), kAvatars[avatar_color_index(name)], false,
                     t);
  th::paint(ImGui::GetWindowDrawList(), face);
  ImGui::SameLine(0, 8);
  // Keeps both lines to the right of the avatar; ungrouped, the second would start beneath it.
  ImGui::BeginGroup();
  d.text("@" + name, 13, t.text);
  d.text("Signed in", 11, t.text_muted);
  ImGui::EndGroup();
}

// Shows one step of the deletion, picked by deletion_open and deletion_method: the opening chip,
// the request for a code, the code's entry or the typing of the email. Nothing is deleted here;
// the last step only raises confirm_open, and render_settings_window asks the final question.
void danger_zone(const SettingsInputs& in, SettingsState& s, Drawer& d) {
  SettingsLayout& l = d.layout;
  // The way out that every opened step offers. It drops the method and all that was typed, so the
  // next opening begins with the request for a code again.
  auto keep = [&] {
    if (d.link("Keep my account", l.keep_account).clicked) {
      s.deletion_open = false;
      s.typed_email.clear();
      s.code.clear();
      s.deletion_method.reset();
      s.page = SettingsPage::Account;
      s.scroll_to_deletion = false;
      s.confirm_open = false;
    }
  };
  if (!s.deletion_open) {
    if (d.chip("Delete account", l.delete_account).clicked) {
      s.deletion_open = true;
      // Has account_page scroll until the opened step is in view.
      s.scroll_to_deletion = true;
    }
    return;
  }
  d.caption("This erases your account and everything on it, permanently. Rooms you own stay open for the people in "
            "them.");
  theme::extra_gap(4);
  if (!s.deletion_method) {
    // Off while the controller is busy, so a second click does not send the request again.
    l.request_code_enabled = !in.busy;
    if (d.chip("Email me a code", l.request_code, !in.busy).clicked) d.action = sa::RequestDeletionCode{};
    ImGui::SameLine(0, 12);
    keep();
  } else if (const auto* by_code = std::get_if<api::DeletionByCode>(&*s.deletion_method)) {
    d.text("We sent a six-digit code to " + by_code->email + ". Enter it here to continue.", 12, th::tokens().text);
    d.caption("Don't see it? Check your spam or junk folder.");
    theme::extra_gap(4);
    d.field("##deletion_code", s.code, "000000");
    theme::extra_gap(4);
    // Judged in the normalised form, which is also what apply_settings_action sends, so the button
    // and the request go by the same text. The field itself keeps what was typed.
    l.verify_code_enabled = !in.busy && rules::is_plausible_deletion_code(rules::normalize_verification_code(s.code));
    if (d.chip("Continue", l.verify_code, l.verify_code_enabled).clicked) d.action = sa::VerifyDeletionCode{};
    ImGui::SameLine(0, 12);
    keep();
    theme::extra_gap(4);
    if (in.code_cooldown_secs > 0) {
      d.caption(fmt::format("Send it again in {}s", in.code_cooldown_secs));
    } else {
      l.request_code_enabled = !in.busy;
      if (d.link("Send it again", l.resend_code, !in.busy).clicked) d.action = sa::RequestDeletionCode{};
    }
  } else {
    const std::string email = in.identity->email;
    d.text("Type " + email + " to confirm", 12, th::tokens().text);
    theme::extra_gap(4);
    d.field("##deletion_email", s.typed_email, "");
    theme::extra_gap(4);
    const std::string typed = api::trim_unicode(s.typed_email), mine = api::trim_unicode(email);
    // Compared byte by byte, ignoring case, after trimming: "Ana " matches "ana". Empty text never
    // matches, or an account without an email would be confirmed by an empty field. The sizes are
    // compared first because std::equal reads as many bytes from `mine` as `typed` has.
    const bool same = !typed.empty() && !mine.empty() && typed.size() == mine.size() &&
                      std::equal(typed.begin(), typed.end(), mine.begin(), [](char a, char b) {
                        // std::tolower is undefined for negative values, which bytes outside ASCII
                        // have where char is signed; hence the casts.
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
    l.confirm_delete_enabled = !in.busy && same;
    if (d.chip("Delete account", l.confirm_delete, l.confirm_delete_enabled).clicked) s.confirm_open = true;
    ImGui::SameLine(0, 12);
    keep();
  }
}

// `bottom_limit` is the page's lower edge in screen coordinates, the same ones the scrolling below
// measures in.
void account_page(const SettingsInputs& in, SettingsState& s, Drawer& d, float bottom_limit) {
  const api::Identity& id = *in.identity;
  const th::Tokens& t = th::tokens();
  page_heading(d, "Account", "Who you are on Tessaline, and the way out.");
  card("##account_card", [&] {
    d.text(id.email, 15, t.text);
    if (!id.email.empty()) {
      ImGui::SameLine(0, 8);
      if (d.link("Copy", d.layout.copy_email, true, 12).clicked) d.action = sa::CopyText{id.email};
    }
    d.text("@" + id.roster_name(), 13, t.text_muted);
    theme::extra_gap(4);
    theme::Response link =
        d.link(fmt::format("Edit your public profile on {}", kWebAddress), d.layout.edit_profile, !in.busy);
    link.fancy_tooltip(fmt::format("An optional page at {}/@you that families can find on search engines. You edit it "
                                   "on the web.",
                                   kWebAddress));
    if (link.clicked) d.action = sa::EditProfile{};
    theme::extra_gap(8);
    if (d.chip("Sign out", d.layout.sign_out).clicked) d.action = sa::SignOut{};
    ImGui::SameLine(0, 8);
    if (d.chip("Refresh", d.layout.refresh, !in.busy).clicked) d.action = sa::RefreshAccount{};
  });
  theme::extra_gap(12);
  theme::eyebrow("DANGER ZONE");
  card("##danger_zone", [&] { danger_zone(in, s, d); });
  // Stands after the cards, where the cursor marks the end of the content. If that is at 700 and
  // the limit at 640, the page scrolls 60 further. ImGui applies the scroll in a later frame, so
  // the flag stays up until the end is found within the limit.
  if (s.scroll_to_deletion) {
    const float below = ImGui::GetCursorScreenPos().y;
    if (below > bottom_limit)
      ImGui::SetScrollY(ImGui::GetScrollY() + (below - bottom_limit));
    else
      s.scroll_to_deletion = false;
  }
}

void appearance_page(const SettingsInputs& in, Drawer& d) {
  page_heading(d, "Appearance", "The look of boards, toolbars and sheets.");
  // Taken before the row is drawn, while the cursor still stands where the row will begin.
  d.layout.theme_rows = theme::theme_picker_card_rects_here();
  if (const auto picked = theme::theme_picker_row(in.theme)) d.action = sa::SetTheme{*picked};
}

// Seconds left of the 60 between two deletion codes: 15 seconds after sending it gives 45, and
// without a code sent 0. From 60 on, 0 is returned before the subtraction, which would go negative
// and wrap in the unsigned result. A clock reading before the sending counts as no time passed.
std::uint64_t cooldown(const auth::AuthController& c) {
  if (!c.deletion_code_sent_at) return 0;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(c.services().now() - *c.deletion_code_sent_at).count();
  return secs >= 60 ? 0 : static_cast<std::uint64_t>(60 - std::max<std::int64_t>(secs, 0));
}

// A dialog over everything in the theme's frame: a shield, then the window on top.
void begin_dialog(const char* name, float width) {
  // The window is left open for the caller, who draws the content and must call ImGui::End.
  theme::shield(std::string(name) + "_shield");
  const th::AppTheme theme = th::active_theme();
  const theme::WindowFrame frame = theme::modal_frame_for(theme);
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({io.DisplaySize.x / 2, io.DisplaySize.y / 2}, ImGuiCond_Always, {0.5f, 0.5f});
  // A height of 0 lets ImGui fit the window to its content.
  ImGui::SetNextWindowSize({width, 0});
  // ImGui's own background and border are switched off because the theme's frame is painted below.
  // Begin takes these values over, so they are popped right after it and do not reach the content.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 20));
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  // Repeated in every frame, so the dialog stays on top even after another window was brought
  // forward.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const th::Rect r{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The shadow reaches past the window's edges, where the window's own clipping would cut it off.
  dl->PushClipRectFullScreen();
  th::paint(dl, th::ShadowShape{r, 12, frame.shadow_offset, frame.shadow_blur, frame.shadow_spread, frame.shadow_color});
  th::paint(dl, th::RectShape{r, 12, frame.fill, frame.outline});
  dl->PopClipRect();
}

}  // namespace

// An index into kAvatars of identity_badge, so the 5 must stay that array's size. It depends on
// the name alone, which keeps a user's colour the same from run to run; an empty name gets 1.
std::size_t avatar_color_index(std::string_view name) {
  if (name.empty()) return 1;
  return base::fnv1a32(name) % 5;
}

// An outcome not listed reads "Done", so a row always has a result. render_deletion_summary
// compares the word with "Kept" to pick its colour, so the two must change together.
std::string_view deletion_result_word(std::string_view outcome) {
  if (outcome == "deleted") return "Deleted";
  if (outcome == "cancelled") return "Cancelled";
  if (outcome == "kept") return "Kept";
  return "Done";
}

// Draws into the window the caller has begun and will end. `layout` may be null, in which case a
// local one takes the notes. Without an identity nothing is drawn and no action returned.
std::optional<SettingsAction> render_settings(const SettingsInputs& in, SettingsState& state, SettingsLayout* layout) {
  SettingsLayout scratch;
  SettingsLayout& l = layout ? *layout : scratch;
  // The caller stored the window's rectangle before this call, so it is carried over the clearing.
  const theme::Rect window = l.window;
  l = {};
  l.window = window;
  Drawer d{l, std::nullopt};
  if (!in.identity) return std::nullopt;
  const th::Tokens& t = th::tokens();
  const float top = ImGui::GetCursorScreenPos().y;
  // Header.
  {
    const float y = ImGui::GetCursorPosY();
    // Centres the title in the row of the 34 high close button: text 20 high starts 7 lower. The
    // cursor's y is then put back for the button.
    ImGui::SetCursorPosY(y + (34 - th::measure_text("Settings", 16).y) / 2);
    theme::label({"Settings", 16, t.text_strong});
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 34);
    ImGui::SetCursorPosY(y);
    theme::Response close = theme::icon_button_sized(th::icon_close, t.text_muted, 34);
    close.fancy_tooltip("Close (Esc)");
    l.close = close.rect;
    if (close.clicked) d.action = sa::Close{};
  }
  theme::extra_gap(8);
  {
    const ImVec2 c = ImGui::GetCursorScreenPos();
    th::paint(ImGui::GetWindowDrawList(),
              th::LineShape{{c.x, c.y}, {c.x + ImGui::GetContentRegionAvail().x, c.y}, {1, t.border}});
    ImGui::Dummy({1, 1});
  }
  theme::extra_gap(12);
  ImGui::BeginGroup();
  ImGui::BeginChild("##settings_side", ImVec2(150, 0), false, ImGuiWindowFlags_NoBackground);
  identity_badge(*in.identity, d);
  theme::extra_gap(12);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  theme::Response account = preferences::tab_button("Account", state.page == SettingsPage::Account);
  theme::Response appearance = preferences::tab_button("Appearance", state.page == SettingsPage::Appearance);
  ImGui::PopStyleVar();
  l.account_tab = account.rect;
  l.appearance_tab = appearance.rect;
  // Switched before the page is drawn further down, so the click shows the new page in the same
  // frame.
  if (account.clicked) state.page = SettingsPage::Account;
  if (appearance.clicked) state.page = SettingsPage::Appearance;
  ImGui::EndChild();
  ImGui::EndGroup();
  ImGui::SameLine(0, 12);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine(0, 12);
  ImGui::BeginGroup();
  if (in.notice) {
    d.text(*in.notice, 12, in.notice_is_error ? kNoticeError : kNoticeGood);
    theme::extra_gap(8);
  }
  // The page's bottom limit lies at most 440 points below the top of the contents.
  const float limit = std::min(top + 440, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y - 12);
  // Measured from below the notice, so a notice shortens the page and does not push it down. With
  // the top at 100, the window's end at 600 and the cursor at 170, the limit is 540 and the height
  // 370; it never falls under 120.
  const float height = std::max(120.0f, limit - ImGui::GetCursorScreenPos().y);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
  ImGui::BeginChild("##settings_page", ImVec2(0, height), false, ImGuiWindowFlags_NoBackground);
  if (state.page == SettingsPage::Account)
    account_page(in, state, d, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y);
  else
    appearance_page(in, d);
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  return d.action;
}

// Returns 0 for deleting, 1 for keeping the account and 2 while neither button was clicked;
// render_settings_window switches on these numbers.
std::uint8_t render_delete_confirm(DeletionDialogsLayout* layout) {
  DeletionDialogsLayout scratch;
  DeletionDialogsLayout& l = layout ? *layout : scratch;
  l = {};
  const th::Tokens& t = th::tokens();
  begin_dialog("delete_account_confirm", 380);
  theme::label({"Delete your account for good?", 18, t.text_strong});
  l.texts.emplace_back("Delete your account for good?");
  theme::extra_gap(8);
  theme::label({"This cannot be undone. Rooms you own stay open for the people in them.", 13, t.text_muted}, 332);
  theme::extra_gap(12);
  std::uint8_t answer = 2;
  theme::Response forever = theme::add(theme::chip("Delete forever", theme::ChipStyle{t.surface, t.danger, t.border, 14}));
  l.delete_forever = forever.rect;
  if (forever.clicked) answer = 0;
  ImGui::SameLine(0, 12);
  theme::Response keep = theme::add(theme::ButtonSpec{{"Keep my account", 14, t.text_muted}, th::kTransparent, th::kTransparent,
                                             0, 0, {0, 34}, {4, 2}});
  l.keep_account = keep.rect;
  if (keep.clicked) answer = 1;
  ImGui::End();
  return answer;
}

// Returns true only in the frame in which Close is clicked; the caller then drops the summary and
// asks for the sign-out.
bool render_deletion_summary(const std::vector<api::DeletionSummaryRow>& rows, DeletionDialogsLayout* layout) {
  DeletionDialogsLayout scratch;
  DeletionDialogsLayout& l = layout ? *layout : scratch;
  l = {};
  const th::Tokens& t = th::tokens();
  begin_dialog("deletion_summary", 420);
  auto text = [&](std::string s, float size, th::Color32 c) {
    theme::label({s, size, c});
    l.texts.push_back(std::move(s));
  };
  text("Your account has been deleted", 18, t.text_strong);
  theme::extra_gap(4);
  text("Here is what happened to everything that belonged to it.", 13, t.text_muted);
  theme::extra_gap(12);
  theme::string_divider();
  theme::extra_gap(8);
  // Pushed before the table begins and popped outside the condition, so push and pop match even
  // when BeginTable returns false.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(12, 4));
  if (ImGui::BeginTable("##deleted", 3, ImGuiTableFlags_SizingFixedFit)) {
    // The headings are ordinary cells. After the third column TableNextColumn moves on to a new
    // row by itself, so each group of three calls makes one row.
    for (const char* head : {"WHAT", "HOW MANY", "RESULT"}) {
      ImGui::TableNextColumn();
      theme::eyebrow(head);
      l.texts.emplace_back(head);
    }
    for (const api::DeletionSummaryRow& row : rows) {
      ImGui::TableNextColumn();
      text(row.label, 13, t.text);
      ImGui::TableNextColumn();
      text(std::to_string(row.count), 14, t.text);
      ImGui::TableNextColumn();
      const std::string_view word = deletion_result_word(row.outcome);
      text(std::string(word), 13, word == "Kept" ? t.text_muted : kNoticeGood);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  theme::extra_gap(8);
  theme::string_divider();
  theme::extra_gap(12);
  theme::Response close = theme::primary_large("Close");
  l.summary_close = close.rect;
  ImGui::End();
  return close.clicked;
}

namespace settings_window {

// Does nothing while signed out. Closing comes first to drop what an earlier visit left, and must
// precede the last line, since it would lower `open` again.
void open(AccountState& a) {
  if (!a.auth->signed_in()) return;
  SettingsWindow& w = *a.settings;
  w.close();
  a.auth->notice.reset();
  w.open = true;
}

namespace {

void close_settings(AccountState& a) { a.settings->close(); }

// What the delete request carries for the method the service chose; none before it chose.
std::optional<api::DeletionConfirmation> confirmation_of(const SettingsState& s) {
  if (!s.deletion_method) return std::nullopt;
  // The state holds the code as typed, so it is normalised here as it was for its verification. An
  // email goes out exactly as typed.
  if (std::holds_alternative<api::DeletionByCode>(*s.deletion_method))
    return api::ConfirmWithCode{rules::normalize_verification_code(s.code)};
  return api::ConfirmWithEmail{s.typed_email};
}

}  // namespace

// To be called only after the settings window has ended, because a new theme replaces the style.
// The visit has no final else, so a new action type without a branch compiles and does nothing.
void apply_settings_action(AccountState& acc, const SettingsWindowInputs& in, const SettingsAction& action) {
  SettingsWindow& w = *acc.settings;
  auth::AuthController& c = *acc.auth;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, sa::SetTheme>) {
          // Stored, saved and installed: the window has ended, and with it the style changes it
          // made while drawing, which would otherwise be given back over the new style.
          if (in.history) history::set_theme(*in.history, a.theme);
          theme::apply_style(ImGui::GetCurrentContext(), a.theme);
        } else if constexpr (std::is_same_v<A, sa::RefreshAccount>) {
          c.refresh(in.repaint);
        } else if constexpr (std::is_same_v<A, sa::EditProfile>) {
          c.open_profile_editor(in.repaint);
        } else if constexpr (std::is_same_v<A, sa::SignOut>) {
          // The sign-out is only asked for here; finish_sign_out carries it out, so the code in
          // between still finds the account in place.
          close_settings(acc);
          acc.sign_out_requested = true;
        } else if constexpr (std::is_same_v<A, sa::RequestDeletionCode>) {
          c.request_deletion_code(in.repaint);
        } else if constexpr (std::is_same_v<A, sa::VerifyDeletionCode>) {
          c.verify_deletion_code(rules::normalize_verification_code(w.state.code), in.repaint);
        } else if constexpr (std::is_same_v<A, sa::DeleteAccount>) {
          // Without a method chosen there is nothing to confirm with, and no request is made.
          if (auto confirmation = confirmation_of(w.state)) c.delete_account(std::move(*confirmation), in.repaint);
        } else if constexpr (std::is_same_v<A, sa::Close>) {
          close_settings(acc);
        } else if constexpr (std::is_same_v<A, sa::CopyText>) {
          if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(a.text.c_str());
          // Kind 0 is shown in the good colour; render_settings_window treats any other kind as an
          // error.
          w.notice = SettingsNotice{"Copied to clipboard.", 0};
        }
      },
      action);
}

// The controller's flag is lowered at once, so a deletion is taken once. A summary with rows waits
// in the account's state, and closing it signs out; a missing or empty one has nothing to show, so
// the sign-out is asked for directly.
void take_account_deletion(AccountState& acc) {
  auth::AuthController& c = *acc.auth;
  if (!c.account_deleted) return;
  c.account_deleted = false;
  close_settings(acc);
  auto summary = std::exchange(c.deletion_summary, std::nullopt);
  if (summary && !summary->empty())
    acc.deletion_summary = std::move(summary);
  else
    acc.sign_out_requested = true;
}

// One frame of the window: the controller's answers are taken into the state, the contents drawn,
// the action applied, and last comes the final question or the closing. The answers must come
// first, so that the frame already shows the step they lead to.
void render_settings_window(AccountState& acc, const SettingsWindowInputs& inputs, platform::shell::Frame& f) {
  SettingsWindow& w = *acc.settings;
  auth::AuthController& c = *acc.auth;
  // (the deletion step of closed settings is let go with the account's screens)
  if (!w.open) return;
  // Leaving the dashboard closes the window for good and does not just hide it: it will not come
  // back by itself.
  if (!c.signed_in() || !inputs.on_dashboard) {
    w.close();
    return;
  }
  if (!f.imgui()) return;
  // Moved out of the controller, so it is applied once. Left there, it would clear the code in
  // every frame while the user types it.
  if (c.deletion_method) {
    w.state.deletion_method = std::exchange(c.deletion_method, std::nullopt);
    w.state.deletion_open = true;
    w.state.scroll_to_deletion = true;
    w.state.code.clear();
  }
  // Lowered as it is taken; otherwise the final question would come back in the next frame after
  // the user chose to keep the account.
  if (c.deletion_verified) {
    c.deletion_verified = false;
    w.state.confirm_open = true;
  }
  // An empty rectangle is ignored and the last good one kept, so the window stays where it was.
  if (inputs.settings_button.width() > 0) w.anchor = inputs.settings_button;
  const theme::WindowFrame frame = theme::modal_frame_for(th::active_theme());
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot {1, 0} places the window by its top right corner, 8 below the button's lower right.
  // A button ending at (900, 40) gives a window from x 300 to 900, starting at y 48.
  if (w.anchor)
    ImGui::SetNextWindowPos({w.anchor->max.x, w.anchor->max.y + 8}, ImGuiCond_Always, {1, 0});
  else
    ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x - 24, vp->WorkPos.y + 80}, ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowSize({600, 440});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin_left, frame.margin_top));
  ImGui::Begin("Account settings", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  // Set before render_settings, which keeps this one rectangle when it clears the layout.
  w.layout.window = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRectFullScreen();
    th::paint(dl, th::ShadowShape{w.layout.window, frame.rounding, frame.shadow_offset, frame.shadow_blur,
                                  frame.shadow_spread, frame.shadow_color});
    th::paint(dl, th::RectShape{w.layout.window, frame.rounding, th::unmultiplied_opaque(frame.fill), frame.outline});
    dl->PopClipRect();
  }
  SettingsInputs in;
  in.identity = c.identity();
  // The window's own notice goes before the controller's. The error flag below follows the same
  // test, so the colour belongs to the text shown.
  in.notice = w.notice ? std::optional<std::string>(w.notice->text) : c.notice;
  in.notice_is_error = w.notice ? w.notice->kind != 0 : c.notice_is_error;
  in.busy = c.busy;
  in.code_cooldown_secs = cooldown(c);
  if (inputs.history) in.theme = history::chosen_theme(*inputs.history);
  const std::optional<SettingsAction> action = render_settings(in, w.state, &w.layout);
  ImGui::End();
  if (in.code_cooldown_secs < 60) f.request_repaint_after(std::chrono::seconds(1));
  if (action) {
    f.request_repaint();
    apply_settings_action(acc, inputs, *action);
    // Close and SignOut shut the window, and what follows is meant for an open one.
    if (!w.open) return;
  }
  // The final question lies over the window: the Escape is the one on top's.
  const bool escape = frame::escape_for(w.state.confirm_open ? "Delete account" : "Account settings");
  if (w.state.confirm_open) {
    // The final question takes the frame's answer: Escape keeps the account.
    switch (render_delete_confirm(&w.dialogs)) {
      case 0:
        // Only the question is taken down. The method and the typed code or email must still be in
        // the state, since confirmation_of reads them in the next call.
        w.state.confirm_open = false;
        apply_settings_action(acc, inputs, sa::DeleteAccount{});
        break;
      // Keeping the account drops the whole deletion step, together with what was typed for it.
      case 1: w.state.reset(); break;
      default:
        if (escape) w.state.reset();
    }
    f.request_repaint();
    // Returning here skips the test for outside clicks, so a click on the dialog beyond the
    // window's edge does not close the settings.
    return;
  }
  // Escape, or a click outside the window and its chip, closes it.
  const std::optional<theme::Vec2> p = theme::interaction_position();
  // A click on the button the window hangs from does not count as outside and is left to that
  // button. Without a pointer position nothing counts.
  const bool outside_click = theme::any_button_clicked() && p && !w.layout.window.contains(*p) &&
                             !(w.anchor && w.anchor->contains(*p));
  if (escape || outside_click) close_settings(acc);
}

}  // namespace settings_window
}  // namespace client::account
