#include "client/src/app/start_step.hpp"

#include <imgui.h>

#include <chrono>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/history/history.hpp"

namespace client::app::start {

namespace {

std::uint64_t unix_now() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void open(PdfViewerApp& app, const std::filesystem::path& path) {
  if (auto r = app.open_file_path(path); !r)
    show_toast(*app.board, "Failed to open " + path.filename().string() + ": " + r.error());
}

}  // namespace

void start_page(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!std::holds_alternative<mode::Dashboard>(app.mode) || !app.history || !f.imgui()) return;
  StartPageState& s = *app.start;
  start_page::StartView view;
  view.invitations = &s.invitations;
  view.history_items = &app.history->config.items;
  view.recent_people = &s.people;
  view.presence = &s.presence;
  view.join_text = &s.join_text;
  view.answering = &s.answering;
  // Rooms go through the account service, which this window does not sign in to yet.
  view.rooms_available = false;
  view.now = unix_now();

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->WorkPos);
  ImGui::SetNextWindowSize(vp->WorkSize);
  ImGui::Begin("##start_page", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  s.layout = {};
  s.last_action = start_page::render_start_page(view, &s.layout);
  ImGui::End();
  if (!s.last_action) return;
  f.request_repaint();
  namespace act = start_page::act;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, act::OpenFile>) {
          // The File menu's road: the desktop's dialog, or the queued path of a scripted run.
          documents::open_with_dialog(app);
        } else if constexpr (std::is_same_v<A, act::OpenRecent>) {
          open(app, a.path);
        } else if constexpr (std::is_same_v<A, act::SetTheme>) {
          app.history->config.theme = a.theme;
          app.history->save();
        } else if constexpr (std::is_same_v<A, act::OpenRoom>) {
          app.start_join(a.code);
        } else {
          // Blank scores, accounts, room management and activity come with their own windows.
          app.board->deferred_calls.emplace_back("start page");
        }
      },
      *s.last_action);
}

}  // namespace client::app::start
