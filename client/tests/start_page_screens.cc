// The start page, signed in with recent rooms, invitations and people, drawn in a real window under
// a virtual X screen in each of the five themes, read back from the framebuffer and compared with
// the pictures kept in start_page_screens/ beside this file (made by this program with
// START_PAGE_SCREENS_WRITE=1). A picture matches when
// at most 0.01 % of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <cstdint>
#include <string>
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace sp = client::start_page;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 960, kHeight = 600;
const theme_pictures::Program kProgram{"start_page_screens", "START_PAGE_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

struct ScreensApp : theme_pictures::ThemesApp {
  std::vector<client::api::PendingInvitation> invitations{{4, "TRIO22", std::string("Trio"), "leo"}};
  std::vector<client::history::HistoryItem> items = [] {
    std::vector<client::history::HistoryItem> v;
    const char* codes[] = {"KHDZRN5FXA", "QUARTET01", "DUO77"};
    for (int i = 0; i < 3; ++i) {
      client::history::HistoryItem it;
      it.id = codes[i];
      it.item_type = client::history::ItemType::RemoteRoom;
      it.last_accessed = 1'000'000 - static_cast<std::uint64_t>(i) * 4000;
      it.hosted = i != 1;
      it.owner_name = "Ms Ruiz";
      v.push_back(std::move(it));
    }
    client::history::HistoryItem file;
    file.id = "/scores/bach-preludio.pdf";
    file.last_accessed = 990'000;
    v.push_back(std::move(file));
    return v;
  }();
  std::vector<sp::RecentPerson> people{{"kim", {"KHDZRN5FXA"}}, {"lou", {}}};
  sp::Presence presence{{"DUO77", {"kim"}}};
  std::string join;
  client::api::Identity me = [] {
    client::api::Identity i;
    i.email = "anna@example.com";
    i.username = "anna";
    return i;
  }();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme) override {
    // A second passes every frame, so the page's entrance motion has ended when the picture is read.
    ImGui::GetCurrentContext()->Time += 1.0;
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    ImGui::Begin("start", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    sp::StartView v;
    v.invitations = &invitations;
    v.history_items = &items;
    v.recent_people = &people;
    v.presence = &presence;
    v.join_text = &join;
    v.identity = &me;
    v.now = 1'000'100;
    sp::render_start_page(v);
    ImGui::End();
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram, "client/tests/start_page_screens");
}
