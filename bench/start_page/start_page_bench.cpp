// CPU time of one frame of the start page with no renderer, signed in, with 50 recent rooms (ten
// shown as tiles), 20 invitations, recent scores and people. The reference draws, in the same
// process and state, the toolkit's own plain texts and buttons, as many of each as the page drew;
// the two alternate frame by frame. Prints the medians with their spread and the ratio of each pair.
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/style.hpp"
#include "bench/support/headless_gui.hpp"
#include "imgui.h"

namespace {

using client::theme::AppTheme;
namespace sp = client::start_page;

using bench::thread_cpu_ms;

// The page is drawn in a window over the whole display, as the application draws it.
struct Headless : bench::HeadlessGui {
  Headless() : HeadlessGui(AppTheme::SonataGold, {1280, 900}, {400, 300}) {}
  template <class F>
  void frame(F&& body) {
    HeadlessGui::frame([&] {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      body();
      ImGui::End();
    });
  }
};

}  // namespace

int main() {
  Headless h;
  std::vector<client::api::PendingInvitation> invitations;
  for (int i = 0; i < 20; ++i)
    invitations.push_back({i + 1, fmt::format("ROOM{:02}", i), fmt::format("Trio {}", i), "leo"});
  std::vector<client::history::HistoryItem> items;
  for (int i = 0; i < 50; ++i) {
    client::history::HistoryItem it;
    it.id = fmt::format("R{:03}", i);
    it.item_type = client::history::ItemType::RemoteRoom;
    it.last_accessed = 1'000'000 - static_cast<std::uint64_t>(i) * 700;
    it.hosted = i % 2 == 0;
    it.owner_name = "Bo";
    items.push_back(std::move(it));
  }
  std::vector<sp::RecentPerson> people{{"kim", {"R001"}}, {"lou", {}}, {"mia", {"R002", "R003"}}};
  sp::Presence presence{{"R007", {"mia"}}};
  std::string join = "KHDZ";
  client::api::Identity me;
  me.email = "anna@example.com";
  me.username = "anna";
  sp::StartView v;
  v.invitations = &invitations;
  v.history_items = &items;
  v.recent_people = &people;
  v.presence = &presence;
  v.join_text = &join;
  v.identity = &me;
  v.now = 1'000'000;

  sp::StartLayout layout;
  auto page = [&] { sp::render_start_page(v, &layout); };
  h.frame(page);
  const std::size_t texts = layout.texts.size();
  const std::size_t buttons =
      8 + layout.invitations.size() * 2 + layout.tiles.size() * 2 + layout.recent_files.size() + people.size();
  auto reference = [&] {
    ImGui::BeginChild("reference");
    for (std::size_t i = 0; i < texts; ++i) ImGui::TextUnformatted(layout.texts[i % layout.texts.size()].c_str());
    for (std::size_t i = 0; i < buttons; ++i) {
      ImGui::PushID(static_cast<int>(i));
      ImGui::Button("Button");
      ImGui::PopID();
    }
    ImGui::EndChild();
  };
  for (int i = 0; i < 60; ++i) {
    h.frame(page);
    h.frame(reference);
  }
  bench::Paired p;
  for (int run = 0; run < 400; ++run) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool page_now = (side == 0) == (run % 2 == 0);
      const double t0 = thread_cpu_ms();
      if (page_now)
        h.frame(page);
      else
        h.frame(reference);
      (page_now ? ours : ref) = thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("start page frame (50 rooms, 20 invitations), CPU ms: %s\n",
              bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("plain texts and buttons reference (%zu texts, %zu buttons), CPU ms: %s\n", texts, buttons,
              bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio page / reference: %s (400 alternating runs, median [min-max])\n",
              bench::show(p.ratio(), 2).c_str());
  return 0;
}
