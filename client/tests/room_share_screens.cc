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

#include "client/tests/room_share_screens_scene.hpp"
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
  sp::RoomShareView compose_view = room_share_scene::compose_view();
  sp::RoomShareState compose = room_share_scene::compose_state();
  sp::RoomShareView live_view = room_share_scene::live_view();
  sp::RoomShareState live = room_share_scene::live_state();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void window(const char* id, float x, const sp::RoomShareView& view, sp::RoomShareState& state) {
    ImGui::SetNextWindowPos({x, 0});
    ImGui::SetNextWindowSize({480, static_cast<float>(kHeight)});
    ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    sp::render_room_share_heading(view);
    std::optional<sp::RoomShareAction> answer;
    sp::render_room_share_into(answer, view, state, nullptr, nullptr);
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
