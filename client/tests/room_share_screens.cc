// The room-share window drawn in a real window under a virtual X screen in each of the five
// themes: on the left the set-up form (a workshop with one student picked, a recent collaborator,
// typed names), on the right the live panel of a hosted room (people with their buttons, a
// presenter request, sent invitations, the student form). Read back from the framebuffer and
// compared with the pictures kept in room_share_screens/ beside this file (made by this program
// with ROOM_SHARE_SCREENS_WRITE=1). A picture matches when at most 0.01 % of its pixels differ by
// more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <string>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/start_page/room_share.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace sp = client::start_page;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 980, kHeight = 760;
const theme_pictures::Program kProgram{"room_share_screens", "ROOM_SHARE_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  sp::RoomShareView compose_view = [] {
    sp::RoomShareView v;
    v.can_invite = true;
    v.local_name = "anna";
    v.recent_collaborators = {"kim", "zoe"};
    return v;
  }();
  sp::RoomShareState compose = [] {
    sp::RoomShareState s;
    s.room_name = "Bach Preludio";
    s.invite_text = "@Leo, mia";
    client::api::HostingWorkshop w;
    w.id = "w1";
    w.title = "Baroque strings";
    w.instrument = "Violin";
    w.current = true;
    w.participants = {{"u1", "kim", std::string("Kim Lee")}, {"u2", "lou", std::nullopt}, {"u3", std::nullopt, std::string("Max")}};
    w.waitlisted = {{"u4", "ines", std::string("Inès")}};
    s.workshops = {w};
    s.workshop_picks[{"w1", false}] = {"kim"};
    return s;
  }();
  sp::RoomShareView live_view = [] {
    sp::RoomShareView v;
    v.live = true;
    v.room_code = "KHDZRN5FXA";
    v.display_name = "Quartet rehearsal";
    v.user_name = "anna";
    v.local_name = "anna";
    v.owner_name = "anna";
    v.presenter = "leo";
    v.connected = {"anna", "leo", "mia"};
    v.blocked = {"mia"};
    v.presenter_requests = {{"u9", "mia"}};
    v.sent_invites = {{1, "zoe", "pending"}, {2, "kim", "accepted"}, {3, "lou", "declined"}};
    v.is_owner = true;
    v.can_invite = true;
    v.shared_with_code = false;
    return v;
  }();
  sp::RoomShareState live = [] {
    sp::RoomShareState s;
    s.student_form_open = true;
    s.student_name = "Leo";
    s.student_error = "Sign in to add students.";
    return s;
  }();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void window(const char* id, float x, const sp::RoomShareView& view, sp::RoomShareState& state) {
    ImGui::SetNextWindowPos({x, 0});
    ImGui::SetNextWindowSize({480, static_cast<float>(kHeight)});
    ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    sp::render_room_share_heading(view);
    sp::render_room_share(view, state);
    ImGui::End();
  }

  void draw(AppTheme) override {
    ImGui::GetCurrentContext()->Time += 1.0;
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    window("compose", 0, compose_view, compose);
    window("live", 500, live_view, live);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/room_share_screens");
}
