// The account's screens in the window, clicked as the user would against the scripted account
// service: signing up and confirming the e-mail with its code, recovering a password, the user-name
// prompt, the banner of a new invitation, the summary of a deleted account, the roster at sign-in
// and the first run's instrument question. The share window's calls to the service are in
// app_account_share_window_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/ui/onboarding/instrument_welcome.hpp"
#include "shared/src/signup_rules/signup_rules.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/model/connected_user_record.hpp"
#include "client/src/app/services.hpp"
#include "platform/src/os/notifications.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/theme/draw.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "client/tests/app_account_support.hpp"
#include "client/tests/sent_json.hpp"
#include "tests/support/fake_account_service.hpp"

namespace client::app {
namespace {

using client::testing::json_compact;
using client::testing::json_field;
using testing_support::AccountWindow;
using testing_support::contains;

bool starts_with_any(const std::vector<std::string>& texts, std::string_view prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// A click well after the last one: two clicks close together on one place are a double click,
// which the toolkit's buttons do not take as a second press.
void click(AccountWindow& w, const theme::Rect& r) {
  w.h.advance(std::chrono::seconds(1));
  w.click(r);
}

// Signed in to an account that has no user name yet: the program asks for one.
void sign_in_without_a_user_name(AccountWindow& w) {
  w.script_signed_in_service();
  w.service.replace("GET", "/api/user/me",
                    tests::support::json_answer(200, R"({"authenticated":true,"email":"ann@example.com",)"
                                                     R"("username":"","needs_username":true})"));
  w.sign_in();
}

void open_screen(AccountWindow& w) {
  // (Apple offered, unlike the default, so that the answer is seen to have landed before a test
  // sets the providers itself)
  w.service.answer_json("GET", "/api/auth/providers", 200, R"({"email":true,"google":true,"apple_web":true})");
  ASSERT_TRUE(w.frames_until([&] { return w.app->account->auth->providers.apple_web; }));
  click(w, w.app->start->layout.sign_in);
  ASSERT_TRUE(w.app->account->sign_in_open);
  // Drawn before the start page, it lies over it: the pointer over the screen is over it alone.
  const theme::Rect& cancel = w.app->account->sign_in_layout.close;
  w.h.move_pointer({cancel.center().x, cancel.center().y});
  w.frames();
  const ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
  ASSERT_NE(hovered, nullptr);
  EXPECT_STREQ(hovered->RootWindow->Name, "sign_in");
}

// The sign-in screen's panels over the controller's states: what the code fields keep, the resend
// line at 0 and while it counts, the password line only with both fields, Escape in the panel that
// has no Cancel, the Apple button's place without Google, and the waiting panel's link only after a
// browser sign-in was chosen.
TEST(AppAccountScreens, TheSignInPanelsFollowTheStateAndTheirRules) {
  AccountWindow w;
  open_screen(w);
  AccountState& a = *w.app->account;
  auth::AuthController& c = *a.auth;

  // Codes: punctuation dropped as typed, letters in capitals, six kept; Verify waits for digits.
  c.state = auth::state::AwaitingVerification{"ann@example.com", 0};
  c.verification_sent_at.reset();
  struct Code {
    const char* typed;
    const char* kept;
  };
  for (const Code& k : {Code{"12-3 45", "12345"}, Code{"ab.c123456", "ABC123"}, Code{" 9 8 7 6 5 4 3", "987654"}}) {
    a.form.code = k.typed;
    w.frames();
    EXPECT_EQ(a.form.code, k.kept) << k.typed;
  }
  a.form.code = "ABC123";
  w.frames();
  click(w, a.sign_in_layout.verify);
  EXPECT_TRUE(w.service.requests_to("POST", "/api/auth/email/verify").empty()) << "letters are not a code";
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Send it again")) << "no timer: the link shows";
  c.verification_sent_at = c.services().now();
  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "You can send it again in 60s"));
  EXPECT_FALSE(contains(a.sign_in_layout.texts, "Send it again"));

  // The reset panel: the password line only once both fields hold text, length judged first.
  c.state = auth::state::PasswordReset{"ann@example.com", std::nullopt, 0, false};
  struct Line {
    const char* password;
    const char* confirm;
    const char* shown;  // none when empty
  };
  for (const Line& l : {Line{"short12", "", nullptr}, Line{"short12", "different", "Password must be at least 8 characters."},
                        Line{"long enough", "long enougH", "Passwords do not match."}, Line{"long enough", "long enough", nullptr}}) {
    a.form.password = l.password;
    a.form.confirm = l.confirm;
    w.frames();
    for (const char* sentence : {"Password must be at least 8 characters.", "Passwords do not match."})
      EXPECT_EQ(contains(a.sign_in_layout.texts, sentence), l.shown && std::string(l.shown) == sentence)
          << l.password << " / " << l.confirm;
  }
  EXPECT_FALSE(contains(a.sign_in_layout.texts, "Cancel")) << "the reset panel has no Cancel";
  w.h.tap_key(platform::shell::Key::Escape);
  w.frames();
  EXPECT_FALSE(a.sign_in_open) << "Escape closes it all the same";
  EXPECT_TRUE(std::holds_alternative<auth::state::SignedOut>(c.state));
  EXPECT_TRUE(a.form.password.empty()) << "the passwords are not kept once the screen closes";
  EXPECT_TRUE(a.form.confirm.empty());
  EXPECT_EQ(a.form.identifier, "") << "what else was typed stays";

  // The providers: without Google the Apple button takes its place under the rule.
  a.sign_in_open = true;
  c.providers.google = true;
  c.providers.apple_web = true;
  w.frames();
  // The window is centred, so places are measured from the link above the rule.
  const float google_at = a.sign_in_layout.google.min.y - a.sign_in_layout.flip_mode.max.y;
  EXPECT_FLOAT_EQ(a.sign_in_layout.apple.min.y - a.sign_in_layout.google.max.y, 8 + ImGui::GetStyle().ItemSpacing.y);
  c.providers.google = false;
  w.frames();
  EXPECT_FLOAT_EQ(a.sign_in_layout.apple.min.y - a.sign_in_layout.flip_mode.max.y, google_at) << "no gap before it";

  // Waiting: the link opens a browser sign-in again only when one was chosen.
  c.state = auth::state::SigningIn{c.services().now()};
  c.last_provider.reset();
  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Waiting for your browser\u2026"));
  EXPECT_FALSE(contains(a.sign_in_layout.texts, "Open the link again")) << "an e-mail request chose no provider";
  c.last_provider = "google";
  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Open the link again"));
  c.state = auth::state::SignedOut{};
}

// Where the last frame drew the whole of texture `handle`, and the alpha its tint had (quad by
// quad: the glyphs of a label, drawn from the same texture without a GPU, take small parts of it).
struct PictureQuad {
  theme::Rect rect;
  unsigned alpha = 0;
};
std::vector<PictureQuad> whole_picture_draws(ImGuiContext* imgui, std::uint64_t handle) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  const ImDrawData* drawn = ImGui::GetDrawData();
  std::vector<PictureQuad> out;
  for (int l = 0; drawn && l < drawn->CmdListsCount; ++l) {
    const ImDrawList& list = *drawn->CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (reinterpret_cast<std::uintptr_t>(cmd.TextureId) != handle) continue;
      for (unsigned q = 0; q + 6 <= cmd.ElemCount; q += 6) {
        ImVec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f}, uv_lo{1e9f, 1e9f}, uv_hi{-1e9f, -1e9f};
        unsigned alpha = 0;
        for (unsigned i = q; i < q + 6; ++i) {
          const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset];
          alpha = std::max(alpha, static_cast<unsigned>((v.col & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT));
          lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y)};
          hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y)};
          uv_lo = {std::min(uv_lo.x, v.uv.x), std::min(uv_lo.y, v.uv.y)};
          uv_hi = {std::max(uv_hi.x, v.uv.x), std::max(uv_hi.y, v.uv.y)};
        }
        if (uv_lo.x != 0 || uv_lo.y != 0 || uv_hi.x != 1 || uv_hi.y != 1) continue;
        out.push_back({{{lo.x, lo.y}, {hi.x, hi.y}}, alpha});
      }
    }
  }
  ImGui::SetCurrentContext(previous);
  return out;
}
std::vector<theme::Rect> whole_picture_quads(ImGuiContext* imgui, std::uint64_t handle) {
  std::vector<theme::Rect> out;
  for (const PictureQuad& q : whole_picture_draws(imgui, handle)) out.push_back(q.rect);
  return out;
}

// The uploads of one name to the window's recording texture store.
std::vector<canvas::RecordingTextureStore::Upload> uploads_named(const AccountWindow& w, std::string_view name) {
  const auto* store = dynamic_cast<const canvas::RecordingTextureStore*>(w.app->board->textures.get());
  std::vector<canvas::RecordingTextureStore::Upload> out;
  if (store)
    for (const auto& u : store->uploads)
      if (u.name == name) out.push_back(u);
  return out;
}

// The Apple button carries the apple picture compiled into the program: uploaded once, with
// linear filtering, and drawn in the button as a 17-point square tinted with the label's colour.
TEST(AppAccountScreens, TheAppleButtonShowsTheApplePictureUploadedOnce) {
  AccountWindow w;
  open_screen(w);
  w.frames(4);
  const std::vector<canvas::RecordingTextureStore::Upload> logos = uploads_named(w, "zorv_apple_logo");
  ASSERT_EQ(logos.size(), 1u) << "uploaded in the first frame, kept for the next ones";
  EXPECT_EQ(logos[0].width, 128u);
  EXPECT_EQ(logos[0].height, 128u);
  EXPECT_TRUE(logos[0].linear);

  std::optional<ImVec2> icon_size;
  const theme::Rect button = w.app->account->sign_in_layout.apple;
  for (const theme::Rect& q : whole_picture_quads(w.h.imgui(), logos[0].handle)) {
    if (!button.contains(q.min) || !button.contains(q.max)) continue;
    icon_size = ImVec2{q.width(), q.height()};
    EXPECT_NEAR(q.min.y, button.center().y - 9.5f, 0.01f);
  }
  ASSERT_TRUE(icon_size.has_value()) << "the picture is drawn in the button";
  EXPECT_FLOAT_EQ(icon_size->x, 17.0f);
  EXPECT_FLOAT_EQ(icon_size->y, 17.0f);
}

// The start page's hero shows the program's own icon in its logo square: the icon compiled into
// the program, 512 by 512, uploaded once as "dashboard_logo" with linear filtering, drawn filling
// the square (68 points, 56 in a narrow column) instead of the theme's rosette.
TEST(AppAccountScreens, TheStartPagesLogoIsTheProgramsIconUploadedOnce) {
  AccountWindow w;
  w.frames(4);
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(w.app->mode));
  const std::vector<canvas::RecordingTextureStore::Upload> logos = uploads_named(w, "dashboard_logo");
  ASSERT_EQ(logos.size(), 1u) << "uploaded in the first frame, kept for the next ones";
  EXPECT_EQ(logos[0].width, 512u);
  EXPECT_EQ(logos[0].height, 512u);
  EXPECT_TRUE(logos[0].linear);
  const std::vector<theme::Rect> drawn = whole_picture_quads(w.h.imgui(), logos[0].handle);
  ASSERT_EQ(drawn.size(), 1u) << "the logo square";
  EXPECT_FLOAT_EQ(drawn[0].width(), drawn[0].height());
  EXPECT_TRUE(drawn[0].width() == 68.0f || drawn[0].width() == 56.0f) << drawn[0].width();
}

// The logo arrives with its hero: in the frame that first draws the start page (the entrance's
// origin) nothing of it shows, then its tint's alpha follows the hero's opacity, 1 - (1 - p)^3
// with p the time since that frame over 0.28 s, until it stands opaque.
TEST(AppAccountScreens, TheStartPagesLogoFadesInWithItsHero) {
  AccountWindow w;
  std::optional<std::uint64_t> logo;
  for (int i = 0; i < 10 && !logo; ++i) {
    w.frames(1);
    if (const auto up = uploads_named(w, "dashboard_logo"); !up.empty()) logo = up[0].handle;
  }
  ASSERT_TRUE(logo.has_value()) << "the start page draws its hero";
  EXPECT_TRUE(whole_picture_draws(w.h.imgui(), *logo).empty()) << "invisible at the origin: nothing is drawn";
  const double dt = 1.0 / 60.0;
  int since = 0;
  for (const int at : {3, 6, 9, 17, 30}) {
    w.frames(at - since);
    since = at;
    const double p = std::min(1.0, at * dt / 0.28);
    const double e = 1 - std::pow(1 - p, 3);
    const std::vector<PictureQuad> drawn = whole_picture_draws(w.h.imgui(), *logo);
    ASSERT_EQ(drawn.size(), 1u) << at;
    EXPECT_NEAR(static_cast<double>(drawn[0].alpha), 255 * e, 1.0) << "frame " << at;
  }
}

// Signed in, the start page's recent people are the first five people the settings remember
// having met in rooms, in the order kept there, each with its shared rooms.
TEST(AppAccountScreens, TheStartPageShowsTheFirstFivePeopleMet) {
  AccountWindow w;
  w.script_signed_in_service();
  w.sign_in();
  std::vector<model::ConnectedUserRecord>& met = w.app->history->config.connected_users;
  met.clear();
  for (const char* name : {"kim", "lou", "ada", "bo", "cy", "dee"}) {
    model::ConnectedUserRecord r;
    r.username = name;
    r.last_connected = 100;
    r.shared_rooms = {"ROOM01", "ROOM02"};
    met.push_back(r);
  }
  met[1].shared_rooms = {"ROOM01"};
  w.frames(3);
  std::vector<std::string> shown;
  std::vector<std::string> lines;
  for (const auto& p : w.app->start->layout.people) {
    shown.push_back(p.username);
    lines.push_back(p.sub_line);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"kim", "lou", "ada", "bo", "cy"}));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "2 shared rooms");
  EXPECT_EQ(lines[1], "1 shared room");
}

TEST(AppAccountScreens, SignUpAsksForTheCodeAndTheCodeSignsIn) {
  AccountWindow w;
  w.service.answer_json("POST", "/api/auth/email/signup", 200,
                        R"({"verification_required":true,"email":"ann@example.com"})");
  w.service.answer_json("POST", "/api/auth/email/verify", 200, R"({"session_id":"sess-9"})");
  w.service.answer_json("GET", "/api/user/me", 200, auth::testing::kAccountMe);
  open_screen(w);
  AccountState& a = *w.app->account;
  // The link between the forms only flips the form: the account's state is left as it is.
  a.auth->state = auth::state::Failed{"Incorrect email or password."};
  w.frames();
  ASSERT_TRUE(contains(a.sign_in_layout.texts, "Incorrect email or password."));
  click(w, a.sign_in_layout.flip_mode);
  ASSERT_TRUE(a.form.sign_up);
  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Create an account"));
  EXPECT_TRUE(std::holds_alternative<auth::state::Failed>(a.auth->state));
  a.auth->state = auth::state::SignedOut{};

  // Passwords that do not pass are told and send nothing.
  struct Case {
    const char* password;
    const char* confirm;
    const char* sentence;
  };
  for (const Case& c : {Case{"short", "short", "Password must be at least 8 characters."},
                        // Seven characters in fourteen bytes: characters are counted.
                        Case{"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
                             "Password must be at least 8 characters."},
                        Case{"hunter2222", "hunter2223", "Passwords do not match."}}) {
    a.form.identifier = "ann@example.com";
    a.form.username = "ann";
    a.form.password = c.password;
    a.form.confirm = c.confirm;
    w.frames();
    EXPECT_TRUE(contains(a.sign_in_layout.texts, c.sentence)) << c.sentence;
    click(w, a.sign_in_layout.email_sign_in);
    EXPECT_TRUE(w.service.requests_to("POST", "/api/auth/email/signup").empty()) << c.sentence;
  }
  a.form.password = a.form.confirm = "hunter2222";
  w.frames();  // the sentence goes and the button moves up
  click(w, a.sign_in_layout.email_sign_in);
  ASSERT_TRUE(w.frames_until([&] { return std::holds_alternative<auth::state::AwaitingVerification>(a.auth->state); }));
  const auto signup = w.service.requests_to("POST", "/api/auth/email/signup");
  ASSERT_EQ(signup.size(), 1u);
  const std::string& body = signup[0].body;
  EXPECT_EQ(json_field(body, "email"), R"("ann@example.com")");
  EXPECT_EQ(json_field(body, "username"), R"("ann")");
  EXPECT_EQ(json_field(body, "password_confirmation"), R"("hunter2222")");

  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts,
                       "We sent a six-digit code to ann@example.com. Enter it here, or open the link in the message."));
  EXPECT_TRUE(starts_with_any(a.sign_in_layout.texts, "You can send it again in "))
      << "a new code waits for the cool-down";
  EXPECT_EQ(a.sign_in_layout.resend.width(), 0);
  // A code that is not six digits is not sent; a typed one is kept as the service compares it.
  a.form.code = "12345";
  click(w, a.sign_in_layout.verify);
  EXPECT_TRUE(w.service.requests_to("POST", "/api/auth/email/verify").empty());
  a.form.code = "123 456";
  w.frames();
  EXPECT_EQ(a.form.code, "123456");
  click(w, a.sign_in_layout.verify);
  ASSERT_TRUE(w.frames_until([&] { return account::signed_in(*w.app); }));
  const auto verify = w.service.requests_to("POST", "/api/auth/email/verify");
  ASSERT_EQ(verify.size(), 1u);
  EXPECT_EQ(json_compact(verify[0].body), R"({"code":"123456","email":"ann@example.com"})");
  EXPECT_FALSE(a.sign_in_open) << "signing in closes the screen";
}

// What the last frame drew in a field's rectangle: the colours of what it drew from the font's
// texture, the texture corners of the glyphs in colour `text` and how many of their vertices, and
// whether an outline of `outline` runs along its edge.
struct FieldInk {
  std::set<std::pair<float, float>> glyph_corners;
  int glyph_vertices = 0;
  std::set<std::uint32_t> glyph_colours;
  bool outlined = false;
};
FieldInk ink_in(ImGuiContext* imgui, const theme::Rect& r, std::uint32_t outline, std::uint32_t text) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  const ImDrawData* drawn = ImGui::GetDrawData();
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  FieldInk ink;
  for (int l = 0; drawn && l < drawn->CmdListsCount; ++l) {
    for (const ImDrawVert& v : drawn->CmdLists[l]->VtxBuffer) {
      const bool inside = v.pos.x > r.min.x + 3 && v.pos.x < r.max.x - 3 && v.pos.y > r.min.y + 3 && v.pos.y < r.max.y - 3;
      const bool on_edge = !inside && v.pos.x > r.min.x - 1.5f && v.pos.x < r.max.x + 1.5f &&
                           v.pos.y > r.min.y - 1.5f && v.pos.y < r.max.y + 1.5f;
      if (on_edge && v.col == outline) ink.outlined = true;
      if (!inside || (v.uv.x == white.x && v.uv.y == white.y)) continue;
      if (v.col == outline) continue;  // the outline's rounded corners reach inside
      ink.glyph_colours.insert(v.col);
      if (v.col != text) continue;  // the caret, in its own colour
      ink.glyph_corners.insert({v.uv.x, v.uv.y});
      ++ink.glyph_vertices;
    }
  }
  ImGui::SetCurrentContext(previous);
  return ink;
}

// Every password field of the sign-in screen is the theme's fixed-size field: 320 by 44, the
// theme's field outline while it is edited, the text in the theme's text colour, and what is typed
// shown as one mask character each. Nothing is copied or cut out of it, and a word step or a
// double click finds no word inside it.
TEST(AppAccountScreens, ThePasswordFieldsAreTheThemesFieldsAndShowNoLetter) {
  AccountWindow w;
  open_screen(w);
  AccountState& a = *w.app->account;
  ASSERT_EQ(a.sign_in_layout.password_fields.size(), 1u);
  const theme::Rect field = a.sign_in_layout.password_fields[0];
  EXPECT_FLOAT_EQ(field.max.x - field.min.x, 320);
  EXPECT_FLOAT_EQ(field.max.y - field.min.y, 44);
  click(w, field);
  w.h.text("ab cd");
  w.frames();
  EXPECT_EQ(a.form.password, "ab cd");
  // The pointer away, the outline is the edited field's, not the hovered one's.
  w.h.move_pointer({field.min.x - 200, field.max.y + 200});
  w.frames();
  const theme::Tokens t = theme::tokens();
  FieldInk ink = ink_in(w.h.imgui(), field, theme::to_toolkit(t.accent), theme::to_toolkit(t.text));
  EXPECT_TRUE(ink.outlined) << "the edited field's outline in the accent colour";
  EXPECT_EQ(ink.glyph_vertices, 5 * 4) << "one mask glyph for each character, the space too";
  EXPECT_EQ(ink.glyph_corners.size(), 4u) << "every character drawn as the same glyph";
  EXPECT_EQ(ink.glyph_colours, std::set<std::uint32_t>{theme::to_toolkit(t.text)});

  // A word step (Alt+Left) goes to the start of the whole text; Ctrl+A then Ctrl+X cuts nothing, Ctrl+C
  // copies nothing.
  const platform::shell::Modifiers ctrl{.ctrl = true, .command = true};
  w.h.tap_key(platform::shell::Key::ArrowLeft, {.alt = true});
  w.frames(4);
  w.h.push(platform::shell::ModifiersChanged{platform::shell::Modifiers{}});
  w.frames();
  w.h.text("X");
  w.frames();
  EXPECT_EQ(a.form.password, "Xab cd");
  ImGui::SetClipboardText("kept");
  for (platform::shell::Key k : {platform::shell::Key::A, platform::shell::Key::X, platform::shell::Key::C}) {
    w.h.tap_key(k, ctrl);
    w.frames(4);
  }
  w.h.push(platform::shell::ModifiersChanged{platform::shell::Modifiers{}});
  w.frames();
  EXPECT_EQ(a.form.password, "Xab cd");
  EXPECT_STREQ(ImGui::GetClipboardText(), "kept");
  // A double click takes the whole text, as a word would be taken elsewhere.
  w.h.advance(std::chrono::seconds(1));
  w.h.click({field.center().x, field.center().y});
  w.h.click({field.center().x, field.center().y});
  w.frames(4);
  w.h.text("Z");
  w.frames();
  EXPECT_EQ(a.form.password, "Z");

  // The sign-up form's two and the reset panel's two are the same field.
  a.form.sign_up = true;
  w.frames();
  EXPECT_EQ(a.sign_in_layout.password_fields.size(), 2u);
  a.form.sign_up = false;
  a.auth->state = auth::state::PasswordReset{"ann@example.com", std::nullopt, 0, false};
  w.frames();
  ASSERT_EQ(a.sign_in_layout.password_fields.size(), 2u);
  for (const theme::Rect& r : a.sign_in_layout.password_fields) {
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 320);
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 44);
  }
  a.auth->state = auth::state::SignedOut{};
}

TEST(AppAccountScreens, ARecoveredPasswordAsksForTheCodeAndTellsTheServicesAnswer) {
  AccountWindow w;
  w.service.answer_json("POST", "/api/auth/email/forgot-password", 200, "{}");
  w.service.answer("POST", "/api/auth/email/reset-password/code", tests::support::text_answer(400, "reset_expired"));
  open_screen(w);
  AccountState& a = *w.app->account;
  click(w, a.sign_in_layout.forgot);
  ASSERT_TRUE(a.form.forgot);
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Forgot your password?"));
  a.form.identifier = "   ";
  click(w, a.sign_in_layout.send_recovery);
  EXPECT_TRUE(w.service.requests_to("POST", "/api/auth/email/forgot-password").empty()) << "a blank e-mail sends nothing";
  a.form.identifier = "  ann@example.com ";
  click(w, a.sign_in_layout.send_recovery);
  ASSERT_TRUE(w.frames_until([&] { return std::holds_alternative<auth::state::PasswordReset>(a.auth->state); }));
  EXPECT_EQ(json_field(w.service.requests_to("POST", "/api/auth/email/forgot-password")[0].body, "email"),
            R"("ann@example.com")");
  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Reset Your Password"));
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Enter the 6-digit code sent to ann@example.com and your new password."));
  EXPECT_TRUE(starts_with_any(a.sign_in_layout.texts, "Resend code in "));

  a.form.code = "654321";
  a.form.password = a.form.confirm = "short";
  click(w, a.sign_in_layout.reset_password);
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Password must be at least 8 characters."));
  EXPECT_TRUE(w.service.requests_to("POST", "/api/auth/email/reset-password/code").empty());
  a.form.password = a.form.confirm = "newpass12";
  w.frames();
  click(w, a.sign_in_layout.reset_password);
  ASSERT_TRUE(w.frames_until([&] {
    const auto* r = std::get_if<auth::state::PasswordReset>(&a.auth->state);
    return r && r->error;
  }));
  w.frames();
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "That code has expired. Send yourself a new one."));
  const std::string sent = w.service.requests_to("POST", "/api/auth/email/reset-password/code")[0].body;
  EXPECT_EQ(json_field(sent, "code"), R"("654321")");
  EXPECT_EQ(json_field(sent, "new_password"), R"("newpass12")");
  click(w, a.sign_in_layout.back);
  EXPECT_TRUE(std::holds_alternative<auth::state::SignedOut>(a.auth->state));
  EXPECT_TRUE(a.form.password.empty() && a.form.code.empty());
  EXPECT_TRUE(contains(a.sign_in_layout.texts, "Sign in to collaborate"));
}

TEST(AppAccountScreens, AnAccountWithoutAUserNameIsAskedForOneOrSignsOut) {
  for (const bool sign_out : {false, true}) {
    SCOPED_TRACE(sign_out ? "sign out" : "choose a name");
    AccountWindow w;
    w.script_signed_in_service();
    w.service.replace("GET", "/api/user/me",
                      tests::support::json_answer(200, R"({"authenticated":true,"email":"ann@example.com",)"
                                                       R"("username":"","needs_username":true})"));
    w.service.answer_json("POST", "/api/user/username", 200, R"({"username":"annie"})");
    w.sign_in();
    AccountState& a = *w.app->account;
    ASSERT_TRUE(w.frames_until([&] { return contains(a.screens_layout.texts, "Choose your name"); }));
    if (sign_out) {
      click(w, a.screens_layout.username_sign_out);
      EXPECT_FALSE(account::signed_in(*w.app));
      continue;
    }
    a.username_typed = "_x";
    w.frames();
    click(w, a.screens_layout.username_save);
    EXPECT_TRUE(w.service.requests_to("POST", "/api/user/username").empty()) << "a name against the rule is not sent";
    a.username_typed = "  @Annie ";
    click(w, a.screens_layout.username_save);
    ASSERT_TRUE(w.frames_until([&] { return !a.auth->identity()->needs_username; }));
    EXPECT_EQ(json_field(w.service.requests_to("POST", "/api/user/username")[0].body, "username"), R"("annie")");
    w.frames();
    EXPECT_FALSE(contains(a.screens_layout.texts, "Choose your name"));
  }
}

// The desktop's notices, recorded: "title|body|application" each.
class RecordedNotices : public platform::os::NotificationService {
 public:
  std::optional<std::string> bundle_identifier() override { return std::nullopt; }
  std::string default_identity() override { return "tessaline"; }
  base::Result<void> claim_identity(const std::string&) override { return base::ok(); }
  base::Result<void> show(const std::string& title, const std::string& body, const std::string& app) override {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back(title + "|" + body + "|" + app);
    return base::ok();
  }
  std::vector<std::string> shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

// A new invitation raises a desktop notice and shows a banner that answers it; those waiting at
// sign-in do neither.
TEST(AppAccountScreens, ANewInvitationShowsABannerThatAnswersIt) {
  AccountWindow w;
  auto notices = std::make_shared<RecordedNotices>();
  w.app->services.notifier = std::make_shared<platform::os::Notifier>(notices, std::nullopt);
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/invitations/8/decline", 200, "{}");
  w.sign_in();
  AccountState& a = *w.app->account;
  ASSERT_TRUE(w.frames_until([&] { return a.auth->invitations.size() == 1 && a.invitations_primed; }));
  w.frames();
  EXPECT_FALSE(a.banner) << "an invitation waiting at sign-in is on the start page, not in a banner";
  // A second one arrives while the user works.
  w.service.replace("GET", "/api/invitations",
                    tests::support::json_answer(
                        200, R"({"invitations":[{"id":7,"room_code":"ROOM07","room_name":"Duo","from":"bo"},)"
                             R"({"id":8,"room_code":"ROOM08","room_name":"  ","from":"cy"}]})"));
  a.auth->refresh_invitations(w.app->repaint);
  ASSERT_TRUE(w.frames_until([&] { return a.banner.has_value(); }));
  w.frames();
  EXPECT_EQ(a.banner->id, 8);
  EXPECT_TRUE(contains(a.screens_layout.texts, "cy invited you to join a room")) << "a blank room name is left out";
  ASSERT_TRUE(w.frames_until([&] { return !notices->shown().empty(); }));
  w.frames();
  EXPECT_EQ(notices->shown(), std::vector<std::string>{"Tessaline|cy invited you to join a room|Tessaline"})
      << "one notice for the new invitation, none for the one waiting at sign-in";
  // The banner sits at the window's top-right corner, 16 points in.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  EXPECT_FLOAT_EQ(a.screens_layout.banner.window.max.x, vp->WorkPos.x + vp->WorkSize.x - 16);
  EXPECT_FLOAT_EQ(a.screens_layout.banner.window.min.y, vp->WorkPos.y + 16);
  // Hiding it leaves the invitation on the dashboard; the dashboard's sentence has no room code.
  click(w, a.screens_layout.banner.hide);
  EXPECT_FALSE(a.banner);
  EXPECT_EQ(a.auth->invitations.size(), 2u);
  EXPECT_TRUE(contains(w.app->start->layout.texts, "cy invited you to a room"));
  EXPECT_TRUE(contains(w.app->start->layout.texts, "bo invited you to Duo"));
  ASSERT_EQ(w.app->start->layout.invitations.size(), 2u);
  click(w, w.app->start->layout.invitations[1].decline);
  ASSERT_TRUE(w.frames_until([&] {
    return !w.service.requests_to("POST", "/api/invitations/8/decline").empty();
  }));
  EXPECT_EQ(w.service.requests_to("POST", "/api/invitations/8/decline")[0].header("Authorization"), "Bearer sess-2");
  w.frames();
  EXPECT_FALSE(a.banner) << "the answered invitation does not come back";
}

// A session kept by an earlier run, restored by the next frame as at start (the first frame
// chose the store).
void restore_stored_session(AccountWindow& w) {
  w.frames(1);
  AccountState& a = *w.app->account;
  ASSERT_TRUE(a.store->store({"sess-2", "ann@example.com"}));
  a.restore_done = false;
}

// The first frame applies what waited for it before the stored session signs in: an answer that
// came in before is not applied over the restored session.
TEST(AppAccountScreens, WhatWaitedIsAppliedBeforeTheStoredSessionSignsIn) {
  AccountWindow w;
  w.script_signed_in_service();
  restore_stored_session(w);
  AccountState& a = *w.app->account;
  ASSERT_TRUE(a.auth->sender().send(auth::event::SignInFailed{"An earlier sign-in failed."}));
  w.frames(1);
  EXPECT_TRUE(account::signed_in(*w.app));
  EXPECT_TRUE(a.restore_done);
}

// With a restored session, the invitation waiting at start is neither announced nor shown in a
// banner; each new one raises a desktop notice that names its sender and its room without the
// blanks around them, or no room when the name is blank.
TEST(AppAccountScreens, ARestoredSessionAnnouncesOnlyNewInvitationsNamedWithoutBlanks) {
  AccountWindow w;
  auto notices = std::make_shared<RecordedNotices>();
  w.app->services.notifier = std::make_shared<platform::os::Notifier>(notices, std::nullopt);
  w.script_signed_in_service();
  restore_stored_session(w);
  AccountState& a = *w.app->account;
  ASSERT_TRUE(w.frames_until([&] { return a.auth->invitations.size() == 1 && a.invitations_primed; }));
  w.frames(4);
  EXPECT_FALSE(a.banner) << "the invitation waiting at start is on the start page";
  EXPECT_TRUE(notices->shown().empty()) << "the invitation waiting at start is not announced";

  struct Case {
    const char* invitation;  // the new element of the service's list
    std::int64_t id;
    const char* notice;
  };
  const Case cases[] = {
      {R"({"id":8,"room_code":"ROOM08","room_name":"  Duo  ","from":" ann "})", 8, "ann invited you to join room Duo"},
      {R"({"id":9,"room_code":"ROOM09","room_name":"   ","from":"\tcy  "})", 9, "cy invited you to join a room"},
      {R"({"id":10,"room_code":"ROOM10","from":"dee"})", 10, "dee invited you to join a room"},
      {R"({"id":11,"room_code":"ROOM11","room_name":"Trio"})", 11, "Someone invited you to join room Trio"},
  };
  std::string list = R"({"id":7,"room_code":"ROOM07","room_name":"Duo","from":"bo"})";
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invitation);
    list += std::string(",") + c.invitation;
    w.service.replace("GET", "/api/invitations",
                      tests::support::json_answer(200, R"({"invitations":[)" + list + "]}"));
    a.auth->refresh_invitations(w.app->repaint);
    expected.push_back(std::string("Tessaline|") + c.notice + "|Tessaline");
    ASSERT_TRUE(w.frames_until([&] { return notices->shown().size() >= expected.size(); }));
    w.frames();
    EXPECT_EQ(notices->shown(), expected);
    ASSERT_TRUE(a.banner);
    EXPECT_EQ(a.banner->id, c.id) << "the newest invitation is the banner's";
  }
}

// The banner of a new invitation shows over the other account screens too: here while the
// account is asked for a user name, whose prompt stays.
TEST(AppAccountScreens, ANewInvitationsBannerShowsOverTheUserNamePrompt) {
  AccountWindow w;
  sign_in_without_a_user_name(w);
  AccountState& a = *w.app->account;
  ASSERT_TRUE(w.frames_until(
      [&] { return contains(a.screens_layout.texts, "Choose your name") && a.invitations_primed; }));
  w.service.replace("GET", "/api/invitations",
                    tests::support::json_answer(
                        200, R"({"invitations":[{"id":7,"room_code":"ROOM07","room_name":"Duo","from":"bo"},)"
                             R"({"id":8,"room_code":"ROOM08","room_name":"Trio","from":"cy"}]})"));
  a.auth->refresh_invitations(w.app->repaint);
  ASSERT_TRUE(w.frames_until([&] { return a.banner.has_value(); }));
  w.frames();
  EXPECT_TRUE(contains(a.screens_layout.texts, "cy invited you to join room Trio"));
  EXPECT_GT(a.screens_layout.banner.window.width(), 0.0f);
  EXPECT_TRUE(contains(a.screens_layout.texts, "Choose your name"));
  EXPECT_GT(a.screens_layout.username_field.width(), 0.0f);
}

// On the dashboard the recent rooms' live statuses are asked for, with the session's token, and
// a room someone waits in says so on its card.
TEST(AppAccountScreens, TheDashboardsRoomCardsShowWhoIsWaiting) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/status", 200, R"({"statuses":{"ROOM01":["mia"]}})");
  auth::testing::ScopedEnv status{{"STATUS_SERVER_URL", w.service.base_url() + "/status"}};
  w.sign_in();
  // The account's one recent room (ROOM01, from the service) is the dashboard's.
  // The polls' timers start with the frames' clock, which the harness keeps apart from the
  // system's (a machine up for hours once left the first poll hours away).
  auto status_of = [&]() -> std::string {
    for (const auto& tile : w.app->start->layout.tiles)
      if (tile.code == "ROOM01") return tile.status;
    return {};
  };
  ASSERT_TRUE(w.frames_until([&] {
    w.h.advance(std::chrono::seconds(1));
    return status_of() == "mia is waiting for you";
  })) << status_of();
  const auto asked = w.service.requests_to("POST", "/status");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer sess-2");
  EXPECT_EQ(json_field(asked[0].body, "room_codes"), R"(["ROOM01"])");
}

// Archiving a room from its card on the dashboard archives it on the account too, with the
// session's token, and keeps it archived here.
TEST(AppAccountScreens, ARoomArchivedFromItsCardIsArchivedOnTheAccount) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("POST", "/api/rooms/recent/ROOM01/archive", 200,
                        R"({"rooms":[{"room_code":"ROOM01","joined_as":"ann","hosted":true,"archived":true,"last_joined_ms":1700000000000}]})");
  w.sign_in();
  auto tile = [&]() -> const start_page::StartLayout::Tile* {
    for (const auto& t : w.app->start->layout.tiles)
      if (t.code == "ROOM01") return &t;
    return nullptr;
  };
  ASSERT_TRUE(w.frames_until([&] { return tile() != nullptr && tile()->archive.width() > 0; }));
  // The card sits below the window's foot: the dashboard is scrolled down to it, as a user would.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float foot = vp->WorkPos.y + vp->WorkSize.y;
  w.h.move_pointer({vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2});
  for (int i = 0; i < 40 && tile() && tile()->archive.center().y >= foot - 20; ++i) {
    w.h.scroll({0, -1});
    w.frames();
  }
  ASSERT_TRUE(tile());
  const theme::Rect archive = tile()->archive;
  ASSERT_LT(archive.center().y, foot) << "the archive key is on the screen";
  w.click(archive);
  ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("POST", "/api/rooms/recent/ROOM01/archive").empty(); }));
  EXPECT_EQ(w.service.requests_to("POST", "/api/rooms/recent/ROOM01/archive")[0].header("Authorization"), "Bearer sess-2");
  const auto& items = w.app->history->config.items;
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const history::HistoryItem& i) {
    return i.id == "ROOM01" && i.item_type == history::ItemType::RemoteRoom && i.archived;
  })) << "archived here as well";
}

// The favourite tools follow the account: a newer copy on the service is taken at sign-in (the
// list the rail is handed with it), and a list changed here afterwards is sent up once, with its
// time.
TEST(AppAccountScreens, TheFavouriteToolsAreKeptInStepWithTheAccount) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/user/favorite-tools", 200,
                        R"({"tools":["pen","eraser","pen"],"changed_at_ms":1700000000000})");
  w.service.answer_json("PUT", "/api/user/favorite-tools", 200,
                        R"({"tools":["text","pen"],"changed_at_ms":1800000000000})");
  app::favorites::FavoritesState& f = *w.app->favorites;
  EXPECT_EQ(f.ids.ids, shared::favorites::default_favorites()) << "a fresh installation's rail";
  const auto puts = [&] { return w.service.requests_to("PUT", "/api/user/favorite-tools"); };
  w.frames(6);
  EXPECT_TRUE(w.service.requests_to("GET", "/api/user/favorite-tools").empty()) << "nothing fetched signed out";
  w.sign_in();
  history::HistoryConfig& c = w.app->history->config;
  ASSERT_TRUE(w.frames_until([&] { return c.favorite_tools == std::vector<std::string>{"pen", "eraser"}; }));
  EXPECT_EQ(f.ids.ids, (std::vector<std::string>{"pen", "eraser"})) << "the rail's list, each id once";
  EXPECT_EQ(c.favorite_tools_changed_at_ms, 1700000000000);
  EXPECT_FALSE(c.favorite_tools_dirty);
  EXPECT_EQ(c.favorite_tools_account, std::optional<std::string>("ann@example.com"));
  w.frames(10);
  EXPECT_TRUE(puts().empty()) << "nothing owed yet";
  // The rail's edit of the list it was handed, then its report of the change.
  ASSERT_TRUE(f.ids.remove("eraser") && f.ids.add("text") && f.ids.move_item(1, 0));
  app::favorites::favorites_changed(f, *w.app->history, 1800000000000);
  EXPECT_EQ(c.favorite_tools, (std::vector<std::string>{"text", "pen"}));
  EXPECT_TRUE(c.favorite_tools_dirty);
  ASSERT_TRUE(w.frames_until([&] { return !puts().empty(); }));
  const auto sent = puts()[0];
  EXPECT_EQ(sent.header("Authorization"), "Bearer sess-2");
  EXPECT_EQ(json_field(sent.body, "tools"), R"(["text","pen"])");
  EXPECT_EQ(json_field(sent.body, "changed_at_ms"), "1800000000000");
  ASSERT_TRUE(w.frames_until([&] { return !c.favorite_tools_dirty; })) << "the saved copy is no longer owed";
  w.frames(20);
  EXPECT_EQ(puts().size(), 1u) << "uploaded once";
  EXPECT_EQ(w.service.requests_to("GET", "/api/user/favorite-tools").size(), 1u);
}

// A failed fetch is not tried again in its session, and the change owed of a list never
// reconciled with another account still goes up in it; a failed upload waits 30 s, and half a
// minute on the change still owed goes up again.
TEST(AppAccountScreens, AFailedFavouritesFetchIsNotTriedAgainAndTheChangeOwedStillGoesUp) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/user/favorite-tools", 503, R"({"error":"down"})");
  w.service.answer_json("PUT", "/api/user/favorite-tools", 503, R"({"error":"down"})");
  const auto gets = [&] { return w.service.requests_to("GET", "/api/user/favorite-tools").size(); };
  const auto puts = [&] { return w.service.requests_to("PUT", "/api/user/favorite-tools").size(); };
  app::favorites::FavoritesState& f = *w.app->favorites;
  history::HistoryConfig& c = w.app->history->config;
  w.sign_in();
  ASSERT_TRUE(w.frames_until([&] { return gets() == 1 && !f.pending; }));
  ASSERT_TRUE(f.ids.add("chords"));
  app::favorites::favorites_changed(f, *w.app->history, 1800000000000);
  ASSERT_TRUE(w.frames_until([&] { return puts() == 1 && !f.pending; }));
  EXPECT_EQ(w.service.requests_to("PUT", "/api/user/favorite-tools")[0].header("Authorization"), "Bearer sess-2");
  ASSERT_TRUE(f.retry_at);
  w.frames(30);
  EXPECT_EQ(gets(), 1u) << "not fetched again in the session";
  EXPECT_EQ(puts(), 1u) << "no retry within 30 s";
  EXPECT_TRUE(c.favorite_tools_dirty) << "the change stays owed";
  // Half a minute on, the change still owed goes up again.
  w.service.replace("PUT", "/api/user/favorite-tools",
                    tests::support::json_answer(200, w.service.requests_to("PUT", "/api/user/favorite-tools")[0].body));
  const auto later = *f.retry_at;
  app::favorites::poll(f, *w.app->history, *w.app->account->auth, *w.app->services.workers, later,
                       app::favorites::sync_calls(*w.app));
  ASSERT_TRUE(w.frames_until([&] { return puts() == 2 && !c.favorite_tools_dirty; }));
  EXPECT_EQ(json_field(w.service.requests_to("PUT", "/api/user/favorite-tools")[1].body, "tools"),
            R"(["magic_pen","pen","highlighter","eraser","bar_fixer","text","comment","audio","mover","chords"])")
      << "the defaults shown, with the tool added";
  EXPECT_EQ(c.favorite_tools_account, std::optional<std::string>("ann@example.com"));
  EXPECT_EQ(gets(), 1u);
}

// A worker that ends without answering failed its own request: an upload's change stays owed
// and goes up again no sooner than 30 s on; a fetch's is not tried again and owes nothing.
TEST(AppAccountScreens, AFavouritesWorkerThatEndsWithoutAnswerFailedItsOwnRequest) {
  AccountWindow w;
  app::favorites::FavoritesState& f = *w.app->favorites;
  const app::favorites::Instant now = std::chrono::steady_clock::now();
  for (const bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "an upload" : "a fetch");
    f.dirty = false;
    f.retry_at.reset();
    {
      auto [tx, rx] = base::slot_channel<app::favorites::FavoritesReply>();
      f.pending = std::move(rx);
    }  // the worker's end goes without a reply
    f.pending_upload = upload;
    app::favorites::poll(f, *w.app->history, *w.app->account->auth, *w.app->services.workers, now,
                         app::favorites::sync_calls(*w.app));
    EXPECT_FALSE(f.pending);
    EXPECT_EQ(f.dirty, upload);
    EXPECT_EQ(f.retry_at, upload ? std::optional<app::favorites::Instant>(now + std::chrono::seconds(30)) : std::nullopt);
  }
}

// After a failed fetch, a list last reconciled with another account goes up in no upload of that
// session: it would be written over this account's own favourites. Its change stays owed; the
// next session reads the account's copy and takes it, as for any list of another account.
TEST(AppAccountScreens, AFailedFavouritesFetchSendsNoListOfAnotherAccount) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/user/favorite-tools", 503, R"({"error":"down"})");
  w.service.answer_json("PUT", "/api/user/favorite-tools", 200, R"({"tools":["chords"],"changed_at_ms":1800000000000})");
  const auto gets = [&] { return w.service.requests_to("GET", "/api/user/favorite-tools").size(); };
  const auto puts = [&] { return w.service.requests_to("PUT", "/api/user/favorite-tools").size(); };
  app::favorites::FavoritesState& f = *w.app->favorites;
  history::HistoryConfig& c = w.app->history->config;
  c.favorite_tools_account = "Bob@Example.com";
  w.sign_in();
  ASSERT_TRUE(w.frames_until([&] { return gets() == 1 && !f.pending; }));
  ASSERT_TRUE(f.ids.add("chords"));
  app::favorites::favorites_changed(f, *w.app->history, 1800000000000);
  w.frames(30);
  EXPECT_EQ(puts(), 0u) << "another account's list stays here";
  EXPECT_TRUE(c.favorite_tools_dirty) << "the change stays owed";

  app::account::request_sign_out(*w.app);
  ASSERT_TRUE(w.frames_until([&] { return !account::signed_in(*w.app); }));
  w.service.replace("POST", "/api/auth/email/login", tests::support::json_answer(200, R"({"session_id":"sess-3"})"));
  w.service.replace("GET", "/api/user/favorite-tools",
                    tests::support::json_answer(200, R"({"tools":["pen"],"changed_at_ms":1700000000000})"));
  w.sign_in();
  ASSERT_TRUE(w.frames_until([&] { return c.favorite_tools == std::vector<std::string>{"pen"}; }));
  w.frames(20);
  EXPECT_EQ(f.ids.ids, (std::vector<std::string>{"pen"})) << "the account's own copy taken";
  EXPECT_EQ(puts(), 0u);
  EXPECT_FALSE(c.favorite_tools_dirty);
  EXPECT_EQ(c.favorite_tools_account, std::optional<std::string>("ann@example.com"));
}

// The service's copy is fetched once per session, a session being its token: signing out and in
// again under the same token fetches nothing more, a sign-in that brings a new token fetches again.
TEST(AppAccountScreens, TheFavouriteToolsAreFetchedOncePerSessionToken) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/user/favorite-tools", 200, R"({"tools":["pen"],"changed_at_ms":1700000000000})");
  const auto fetches = [&] { return w.service.requests_to("GET", "/api/user/favorite-tools").size(); };
  const auto sign_out = [&] {
    app::account::request_sign_out(*w.app);
    ASSERT_TRUE(w.frames_until([&] { return !account::signed_in(*w.app); }));
    w.frames(4);
  };
  w.sign_in();
  ASSERT_TRUE(w.frames_until([&] { return fetches() == 1; }));
  sign_out();
  w.sign_in();  // the service hands out "sess-2" again
  w.frames(20);
  EXPECT_EQ(fetches(), 1u) << "the session of this token was fetched";
  sign_out();
  w.service.replace("POST", "/api/auth/email/login", tests::support::json_answer(200, R"({"session_id":"sess-3"})"));
  w.sign_in();
  ASSERT_TRUE(w.frames_until([&] { return fetches() == 2; })) << "a new session fetches its copy";
  EXPECT_EQ(w.service.requests_to("GET", "/api/user/favorite-tools")[1].header("Authorization"), "Bearer sess-3");
}

// The symbol overrides follow the account the same way: the service's set is taken at sign-in,
// and a set changed here afterwards is sent up with its time.
TEST(AppAccountScreens, TheSymbolOverridesAreKeptInStepWithTheAccount) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/user/score-overrides", 200,
                        R"({"overrides":{"glyph":"flag"},"changed_at_ms":1700000000000})");
  w.service.answer_json("PUT", "/api/user/score-overrides", 200,
                        R"({"overrides":{"glyph":"rest"},"changed_at_ms":1800000000000})");
  w.sign_in();
  history::HistoryConfig& c = w.app->history->config;
  const std::string ann = "ann@example.com";
  ASSERT_TRUE(w.frames_until([&] { return c.score_overrides.count(ann) > 0; }));
  EXPECT_EQ(c.score_overrides.at(ann), R"({"glyph":"flag"})");
  EXPECT_TRUE(w.service.requests_to("PUT", "/api/user/score-overrides").empty()) << "nothing owed yet";
  // A change of the set, as the reader's corrections keep it in the settings.
  c.score_overrides[ann] = R"({"glyph":"rest"})";
  c.score_overrides_sync[ann] = {1800000000000, true};
  ASSERT_TRUE(w.frames_until([&] { return !w.service.requests_to("PUT", "/api/user/score-overrides").empty(); }));
  const auto sent = w.service.requests_to("PUT", "/api/user/score-overrides")[0];
  EXPECT_EQ(sent.header("Authorization"), "Bearer sess-2");
  EXPECT_EQ(json_field(sent.body, "overrides"), R"({"glyph":"rest"})");
  EXPECT_EQ(json_field(sent.body, "changed_at_ms"), "1800000000000");
  ASSERT_TRUE(w.frames_until([&] { return !c.score_overrides_sync.at(ann).dirty; }))
      << "the saved set is no longer owed";
}

TEST(AppAccountScreens, ADeletedAccountsSummaryIsShownBeforeSigningOut) {
  AccountWindow w;
  w.script_signed_in_service();
  w.sign_in();
  auth::AuthController& c = *w.app->account->auth;
  c.deletion_summary = std::vector<api::DeletionSummaryRow>{{"Rooms", "deleted", 3}, {"Invitations", "withdrawn", 0}};
  c.account_deleted = true;
  w.frames(3);
  AccountState& a = *w.app->account;
  EXPECT_TRUE(account::signed_in(*w.app)) << "the summary comes first";
  const auto& t = a.screens_layout.texts;
  const auto rooms = std::find(t.begin(), t.end(), "Rooms");
  ASSERT_NE(rooms, t.end());
  ASSERT_GE(t.end() - rooms, 6);
  EXPECT_EQ(std::vector<std::string>(rooms, rooms + 6),
            (std::vector<std::string>{"Rooms", "3", "Deleted", "Invitations", "0", "Done"}));
  click(w, a.screens_layout.summary_close);
  EXPECT_FALSE(account::signed_in(*w.app));
  EXPECT_FALSE(a.deletion_summary);
}

TEST(AppAccountScreens, SigningInOnTheStartPageLoadsTheRosterOnce) {
  AccountWindow w;
  w.script_signed_in_service();
  w.service.answer_json("GET", "/api/teacher/students", 200, R"({"students":[]})");
  w.sign_in();
  ASSERT_TRUE(w.service.wait_for("GET", "/api/teacher/students", 1));
  w.frames(5);
  const auto got = w.service.requests_to("GET", "/api/teacher/students");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].header("Authorization"), "Bearer sess-2");
}

// The first run asks what the user plays: the picked instruments become the profile and the first
// of them brings its rail forward (favourites closed); skipping, or continuing with nothing picked,
// leaves the profile empty and the rails as they were; either way the question is not asked again
// and the library's starter scores follow the profile on the face the start page shows.
TEST(AppAccountScreens, TheFirstRunAsksForTheInstrumentsOnce) {
  namespace ip = shared::instrument_profile;
  struct Case {
    const char* name;
    std::vector<std::size_t> cards;
    bool skip;
    ip::InstrumentProfile want;
    bool guitar_rail;
  };
  for (const Case& c : {Case{"picked", {1, 3}, false, {ip::Instrument::Guitar, ip::Instrument::Voice}, true},
                        Case{"skipped", {0}, true, {}, false}, Case{"nothing picked", {}, false, {}, false}}) {
    SCOPED_TRACE(c.name);
    AccountWindow w;
    w.set_instrument_settings({false, {ip::Instrument::Piano}, true, false});
    w.frames();
    AccountState& a = *w.app->account;
    // Clicks land once the cards have risen into place.
    w.frames(40);
    w.app->library->runtime.ui.view = library::HubView::Recent;
    ASSERT_EQ(a.screens_layout.welcome.cards.size(), 4u);
    for (std::size_t i : c.cards) click(w, a.screens_layout.welcome.cards[i]);
    click(w, c.skip ? a.screens_layout.welcome.skip : a.screens_layout.welcome.continue_button);
    const auto now = w.instrument_settings();
    EXPECT_TRUE(now.onboarding_seen);
    EXPECT_EQ(now.profile, c.want);
    EXPECT_TRUE(a.screens_layout.welcome.cards.empty()) << "not drawn again";
    // The library's faces follow the new profile where they are: the start page stays on the
    // face it showed, whose starter scores the profile orders.
    w.frames();
    EXPECT_EQ(w.app->library->runtime.ui.view, library::HubView::Recent) << "the library stays on its face";
    EXPECT_EQ(w.app->library->runtime.ui.instruments, c.want);
    const auto saved = w.saved_instrument_settings();
    EXPECT_TRUE(saved.onboarding_seen) << "kept in the settings file";
    EXPECT_EQ(saved.profile, c.want);
    EXPECT_EQ(saved.show_guitar_toolbar, c.guitar_rail);
    EXPECT_EQ(saved.show_favorites_toolbar, !c.guitar_rail) << "the favourites give way to the instrument";
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// Where a screen leaves N points between two items, the toolkit's item spacing comes once and the
// N points on top of it: the recovery form's 12 points between "Send Recovery Code" and "< Back to
// Log In", and the user-name prompt's 4 points above its rule line and 12 below it.
TEST(AppAccountScreens, ASpaceBetweenTwoItemsComesOnceOnTopOfTheItemSpacing) {
  // The item above, the item below, and what the screen draws between them besides the spaces.
  struct Drawn {
    theme::Rect above, below;
    float between = 0;
  };
  struct Case {
    const char* screen;
    std::function<Drawn(AccountWindow&)> open;
    int spaces;
    float points;
  };
  const std::vector<Case> cases = {
      {"recovery form",
       [](AccountWindow& w) {
         open_screen(w);
         AccountState& a = *w.app->account;
         click(w, a.sign_in_layout.forgot);
         w.frames();
         return Drawn{a.sign_in_layout.send_recovery, a.sign_in_layout.back};
       },
       1, 12},
      {"user-name prompt",
       [](AccountWindow& w) {
         sign_in_without_a_user_name(w);
         AccountState& a = *w.app->account;
         EXPECT_TRUE(w.frames_until([&] { return contains(a.screens_layout.texts, "Choose your name"); }));
         w.frames();
         return Drawn{a.screens_layout.username_field, a.screens_layout.username_save,
                      theme::measure_text(shared::signup_rules::kUsernameProblem, 12).y};
       },
       2, 4 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    AccountWindow w;
    const Drawn d = c.open(w);
    ASSERT_GT(d.above.height(), 0.0f);
    ASSERT_GT(d.below.height(), 0.0f);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_NEAR(d.below.min.y - d.above.max.y, d.between + c.points + float(c.spaces) * spacing, 0.5f);
  }
}

// The user-name rule under the field: trimmed, "@" dropped and letters made small before it is
// judged; a blank name is a neutral hint; the service's refusal shows until the name is edited.
TEST(UsernamePrompt, TheLineUnderTheFieldFollowsTheRule) {
  const std::string rule(shared::signup_rules::kUsernameProblem);
  struct Case {
    std::string typed;
    bool red;           // the rule shown as a problem
    std::string sent;   // what Continue submits; empty when it is disabled
  };
  const std::string name32(32, 'a'), name33(33, 'a');
  for (const Case& c : {Case{"@Viola_Da_Gamba ", false, "viola_da_gamba"}, Case{"ab", true, ""},
                        Case{"_abc", true, ""}, Case{"abc_", true, ""}, Case{name32, false, name32},
                        Case{name33, true, ""}, Case{"   ", false, ""}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(::client::account::username_problem(c.typed, std::nullopt).has_value(), c.red);
    if (c.red) {
      EXPECT_EQ(*::client::account::username_problem(c.typed, std::nullopt), rule);
    }
    EXPECT_EQ(!shared::signup_rules::username_problem(c.typed), !c.sent.empty());
    if (!c.sent.empty()) {
      EXPECT_EQ(shared::signup_rules::normalize_username(c.typed), c.sent);
    }
  }
  EXPECT_EQ(::client::account::username_problem("taken_name", std::string("That name is already taken.")),
            "That name is already taken.");
  // Seeded once per account: a cleared field is not filled again.
  api::Identity id;
  id.email = "ann@example.com";
  id.username = "ann_suggested";
  ::client::account::UsernamePromptState s;
  s.seed(id);
  EXPECT_EQ(s.typed_name, "ann_suggested");
  s.typed_name.clear();
  s.seed(id);
  EXPECT_EQ(s.typed_name, "");
  id.email = "bo@example.com";
  id.username = "bo";
  s.seed(id);
  EXPECT_EQ(s.typed_name, "bo") << "another account fills it again";
}

// The first-run welcome's motion and figures.
TEST(InstrumentWelcome, TheEntranceRisesAndTheCardsArriveInTurn) {
  namespace iw = ui::instrument_welcome;
  EXPECT_FLOAT_EQ(iw::opening_at(0).e, 0.0f);
  EXPECT_FLOAT_EQ(iw::opening_at(0.45).t, 1.0f);
  EXPECT_FLOAT_EQ(iw::opening_at(0.45).e, 1.0f);
  EXPECT_FLOAT_EQ(iw::opening_at(5).t, 1.0f);
  EXPECT_NEAR(iw::opening_at(0.225).e, 1 - 0.125f, 1e-6f);
  // The last card starts at t = 0.36 (0.162 s) and is in place at t = 0.96.
  EXPECT_NEAR(iw::card_entrance(0.36f, 3), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(iw::card_entrance(0.96f, 3), 1.0f);
  EXPECT_FLOAT_EQ(iw::card_entrance(0.66f, 3), 0.5f);
  EXPECT_FLOAT_EQ(iw::card_entrance(0.0f, 0), 0.0f);
}

TEST(InstrumentWelcome, TheFigureEightKeepsThePointsOutsideTheOtherCircleInAngleOrder) {
  namespace iw = ui::instrument_welcome;
  using theme::Vec2;
  struct Case {
    const char* name;
    Vec2 c1;
    float r1;
    Vec2 c2;
    float r2;
    std::size_t kept;
  };
  // Two unit circles a radius apart: a point of one is kept while cos(angle) <= 1/2 seen from the
  // other, angles 60° to 300°, which is 43 of the 64 on each.
  for (const Case& c : {Case{"apart", {0, 0}, 1, {10, 0}, 1, 128}, Case{"overlapping", {0, 0}, 1, {1, 0}, 1, 86},
                        Case{"one inside the other", {0, 0}, 10, {1, 0}, 2, 64}}) {
    SCOPED_TRACE(c.name);
    const std::vector<Vec2> outline = iw::figure_eight(c.c1, c.r1, c.c2, c.r2);
    EXPECT_EQ(outline.size(), c.kept);
    const Vec2 m = c.c1 + (c.c2 - c.c1) * (c.r1 / (c.r1 + c.r2));
    for (std::size_t i = 1; i < outline.size(); ++i)
      EXPECT_LE(std::atan2(outline[i - 1].y - m.y, outline[i - 1].x - m.x), std::atan2(outline[i].y - m.y, outline[i].x - m.x));
    for (const Vec2& p : outline) {
      const bool on1 = std::abs(std::hypot(p.x - c.c1.x, p.y - c.c1.y) - c.r1) < 1e-3f;
      const float other = on1 ? std::hypot(p.x - c.c2.x, p.y - c.c2.y) : std::hypot(p.x - c.c1.x, p.y - c.c1.y);
      EXPECT_GE(other + 1e-4f, on1 ? c.r2 : c.r1) << "a kept point lies inside the other circle";
    }
  }
}

}  // namespace
}  // namespace client::app
