/*
 * Works out the window's title, applies the chosen theme, records the window's size and fills two
 * frame slots. On a frame, the title slot asks the host for the current title and passes on only a
 * change, while the other slot raises the window when it is asked for. The slots reach the
 * application through a small host object, and what they must remember between frames lives in
 * `WindowState`.
 */
#include "client/src/app/window.hpp"

#include <imgui.h>

#include <optional>

#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/os/activation.hpp"

namespace client::app {

namespace {

// The file name of a path when it is valid UTF-8 and not empty.
std::optional<std::string> file_name_of(const std::filesystem::path& path) {
  // A path ending in a separator has no file name and gives nothing, so the caller falls back to
  // another title.
  std::string name = path.filename().string();
  if (name.empty() || !base::utf8_valid(name)) return std::nullopt;
  return name;
}

}  // namespace

std::string PdfViewerApp::current_window_title() const { return window::title_for(mode, document_path()); }

namespace window {

// The document path matters only in a room; a local document is named from its own path. A room
// goes by its name, then its document's file name, then its code: code K7 with neither gives "Room
// K7" before the suffix.
std::string title_for(const AppMode& mode, const std::optional<std::filesystem::path>& document_path) {
  std::optional<std::string> file_name;
  if (document_path) file_name = file_name_of(*document_path);
  if (const auto* local = std::get_if<mode::LocalDocument>(&mode)) {
    auto name = file_name_of(local->path);
    return name ? *name + " - Tessaline" : "Tessaline";
  }
  if (const auto* room = std::get_if<mode::Room>(&mode)) {
    if (room->name && !room->name->empty()) return *room->name + " - Tessaline";
    if (file_name) return *file_name + " - Tessaline";
    return "Room " + room->code + " - Tessaline";
  }
  return "Tessaline";
}

void apply_theme(PdfViewerApp& app, ImGuiContext* ctx) {
  // Compared first, so the style is rebuilt only when the setting differs from the theme in use.
  if (ctx && theme::active_theme(ctx) != app.history->config.theme) theme::apply_style(ctx, app.history->config.theme);
}

namespace {

class AppWindow final : public Host {
 public:
  explicit AppWindow(PdfViewerApp& app) : app_(app) {}
  std::string title() const override { return app_.current_window_title(); }
  void activate() const override { app_.services.activation->activate(); }
  bool front_asked() const override { return os_open::take_front_ask(); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

Deps deps(PdfViewerApp& app) { return {std::make_shared<AppWindow>(app)}; }

void note_size(WindowState& w, ImGuiContext* ctx) {
  // `GetIO` reads the current ImGui context, so another context's size would be recorded if the
  // two differed.
  if (!ctx || ImGui::GetCurrentContext() != ctx) return;
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // A zero or negative side is ignored, which keeps the last usable size.
  if (size.x > 0 && size.y > 0) w.size = {size.x, size.y};
}

// The slots capture `w` by reference, so it must outlive them, but hold their own copy of `deps`.
// That share of the host also keeps the bare pointer bound as "window" valid while the slots
// exist.
void install(WindowState& w, const Deps& deps, client::frame::Registry& slots) {
  slots.bind("window", deps.host.get());
  slots.fill("title", [&w, deps](platform::shell::Frame& f) {
    w.fullscreen = f.fullscreen();
    if (std::string now = deps->title(); now != w.last_title) {
      // Copied before the move below, which may leave `now` empty.
      w.last_title = now;
      f.set_title(std::move(now));
    }
  });
  slots.fill("bring to front", [&w, deps](platform::shell::Frame& f) {
    // Asked before the test, so the call is made even when the window's own flag is set, and both
    // requests are met by one raise.
    const bool handed_over = deps->front_asked();
    if (!w.bring_to_front && !handed_over) return;
    w.bring_to_front = false;
    deps->activate();
    f.focus_window();
  });
}

}  // namespace window
}  // namespace client::app
