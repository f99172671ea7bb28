/*
 * Draws the update window and the About window and carries out what their buttons ask for. A
 * render function draws the state it is handed, notes the button pressed, and after the modal has
 * ended passes it to the matching apply function, whose true result sets `close`. The update state
 * is only read here: a self-update started by a button reports through the sender, and the caller
 * passes the new state in on a later frame. Web addresses go through web_address_allowed before
 * the launch function gets them.
 */
#include "client/src/modal_router/update_about.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "imgui.h"

#include "base/src/text_space.hpp"
#include "client/src/modal_router/modal_header.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

extern char** environ;

namespace client::modal_router {
namespace {

// Inherits the call operator of each lambda it is built from, so that std::visit picks the one
// matching the state held. A state without a matching lambda does not compile, so a new
// UpdateStatus alternative must be added to both visits below.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

class UnavailableSelfUpdate final : public SelfUpdate {
 public:
  // Answers on the calling thread, before it returns. An empty sender is skipped because calling
  // an empty std::function throws.
  void perform_self_update(UpdateSender sender, std::string /*download_url*/) override {
    if (sender) sender(update::Failed{kSelfUpdateUnavailable});
  }
  void restart_into_update() override {}
};

}  // namespace

std::unique_ptr<SelfUpdate> unavailable_self_update() { return std::make_unique<UnavailableSelfUpdate>(); }

bool web_address_allowed(std::string_view url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!scheme) return false;
  const std::size_t host_at = url.find("//") + 2;
  if (host_at >= url.size() || url[host_at] == '/') return false;
  // Taken as unsigned char, the bytes of UTF-8 text from 0x80 up pass; as a signed char they would
  // be negative and count as control characters.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool open_web_address(std::string_view url, const Launch& launch) {
  if (!web_address_allowed(url) || !launch) return false;
  // An allowed address begins with its scheme, so xdg-open cannot take it for an option.
  return launch("xdg-open", std::string(url));
}

// True means only that the program was started; how it ends is not reported. The list of started
// programs is shared by all calls, so the mutex is held through the spawn.
bool spawn_detached(const std::string& program, const std::string& argument) {
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  // Programs started earlier are reaped without waiting when the next one starts (a browser
  // may run for as long as the user keeps it open, so nothing waits for one); what is left when
  // the application ends is the system's to collect.
  static std::mutex mutex;
  static std::vector<pid_t> started;
  std::lock_guard<std::mutex> lock(mutex);
  // With WNOHANG waitpid gives 0 for a child still running, its pid once it has ended and been
  // reaped, and -1 on an error. The last two drop the entry: with 101 running and 102 ended, only
  // 101 stays.
  std::erase_if(started, [](pid_t p) {
    int status = 0;
    return waitpid(p, &status, WNOHANG) != 0;
  });
  pid_t pid = 0;
  // posix_spawnp returns an error number rather than setting errno, and looks the program up in
  // PATH. Only a child that started is recorded.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  started.push_back(pid);
  return true;
}

std::string update_title(const UpdateStatus& s) {
  return std::visit(Overload{
                        [](const update::Idle& i) -> std::string {
                          return i.check_failed ? "Update Check" : "Tessaline Is Up to Date";
                        },
                        [](const update::UpToDate&) -> std::string { return "Tessaline Is Up to Date"; },
                        [](const update::Checking&) -> std::string { return "Checking for Updates"; },
                        [](const update::Available& a) { return "Update Available: v" + a.version; },
                        [](const update::Downloading&) -> std::string { return "Downloading Update"; },
                        [](const update::ReadyToInstall&) -> std::string { return "Update Ready to Install"; },
                        [](const update::FinishInstall&) -> std::string { return "Finish Installing the Update"; },
                        [](const update::Failed&) -> std::string { return "Update Failed"; },
                    },
                    s);
}

float download_fraction(double percent) {
  if (!(percent > 0)) return 0.0f;  // also NaN
  // 45 gives 0.45, and 130 is held at 1 so that the bar cannot run past its track.
  return static_cast<float>(std::min(percent / 100.0, 1.0));
}

// UpToDate and Available are the states that carry a version. In the others, such as during a
// check or a download, the installed version stands in.
std::string latest_version(const UpdateStatus& s) {
  if (auto* u = std::get_if<update::UpToDate>(&s)) return u->latest;
  if (auto* a = std::get_if<update::Available>(&s)) return a->version;
  return kInstalledVersion;
}

bool apply_update_button(UpdateButton b, const UpdateStatus& s, const std::optional<UpdateSender>& sender,
                         SelfUpdate& self_update, const Launch& launch) {
  switch (b) {
    case UpdateButton::UpdateNow:
      // Without a sender there is nowhere to report progress, so the press does nothing; the same
      // holds when the state is not Available and has no address to give.
      if (sender)
        if (auto* a = std::get_if<update::Available>(&s)) self_update.perform_self_update(*sender, a->url);
      return false;
    case UpdateButton::Retry:
      // Failed carries no address. The empty one makes the self-update take its link from the
      // release manifest again.
      if (sender) self_update.perform_self_update(*sender, "");
      return false;
    case UpdateButton::InstallRestart:
      self_update.restart_into_update();
      return false;
    case UpdateButton::OpenDownloads: open_web_address(kWebsite, launch); return false;
    case UpdateButton::Later:
    case UpdateButton::HeaderClose: return true;
  }
  return false;
}

bool apply_about_button(AboutButton b, const Launch& launch) {
  switch (b) {
    case AboutButton::Website: open_web_address(kWebsite, launch); return false;
    case AboutButton::Story: open_web_address(std::string(kWebsite) + "/story", launch); return false;
    case AboutButton::Close:
    case AboutButton::HeaderClose: return true;
  }
  return false;
}

namespace {

theme::ChipStyle secondary_chip() {
  using theme::rgb;
  // There is no default label, so a compiler with switch warnings on points out a theme added
  // later. SonataGold leaves the switch and takes the colours of the last return.
  switch (theme::active_theme()) {
    case theme::AppTheme::DarkRosewood:
      return {rgb(0x14, 0x11, 0x10), rgb(0xF2, 0xDD, 0xB8), rgb(0x5A, 0x4A, 0x38), 13};
    case theme::AppTheme::IvoryWhite: return {rgb(0xFF, 0xFF, 0xFF), rgb(0x12, 0x12, 0x14), rgb(0xD2, 0xD2, 0xD7), 13};
    case theme::AppTheme::Spruce: return {rgb(0xEA, 0xDB, 0xC0), rgb(0x1C, 0x15, 0x0D), rgb(0xC8, 0xB6, 0x9A), 13};
    case theme::AppTheme::Nocturn: return {rgb(0xF8, 0xFB, 0xFF), rgb(0x0E, 0x1A, 0x2A), rgb(0xCC, 0xDA, 0xEA), 13};
    case theme::AppTheme::SonataGold: break;
  }
  return {rgb(0xFA, 0xF5, 0xED), rgb(0x1C, 0x15, 0x0D), rgb(0xD8, 0xC8, 0xB0), 13};
}

// A click reported by the button, or a primary click while the pointer is over it.
bool clicked(const theme::Response& r) { return r.clicked || (r.hovered && ImGui::IsMouseClicked(0)); }
bool primary(std::string_view label) { return clicked(theme::primary_sized(label, {0, 0}, 16, 44, 24)); }
bool chip(std::string_view label) { return clicked(theme::add(theme::chip(label, secondary_chip()))); }
void gap(float h) { theme::extra_gap(h); }
void body(std::string_view text, theme::Color32 c, float wrap) { theme::label({std::string(text), 13.5f, c}, wrap); }
constexpr const char* kRoomNote =
    "Local PDF reading and annotations remain fully accessible; the update is only needed to join collaborative "
    "rooms.";

}  // namespace

// `close` is set to true or left alone, never reset, so the caller has to start it at false.
void render_update_window(const UpdateStatus& s, const std::optional<UpdateSender>& sender, SelfUpdate& self_update,
                          const Launch& launch, bool& close) {
  constexpr float kWidth = 440;
  // end_modal is called even when begin_modal returns false, and each return path has to keep that
  // pairing.
  if (!theme::begin_modal("update_modal", {kWidth + 48, 0})) {
    theme::end_modal();
    return;
  }
  const theme::Tokens tk = theme::tokens();
  const theme::Color32 text = palette_entry(tk, kBodyText), note = palette_entry(tk, kNoteText);
  // Only noted while drawing and carried out after end_modal, since InstallRestart may end the
  // process and the other actions call out of this file. If two buttons report in one frame, the
  // one drawn later wins.
  std::optional<UpdateButton> pressed;
  if (modal_header(update_title(s))) pressed = UpdateButton::HeaderClose;
  gap(16);
  theme::rule();
  gap(16);
  std::visit(Overload{
                 [&](const update::Idle&) { body("No update required or check completed.", text, kWidth); },
                 [&](const update::Checking&) {
                   // The spinner turns while the check runs: each frame asks for the next.
                   const float line = theme::measure_text("Checking", 13.5f).y;
                   (void)theme::spinner(line / 2, tk.text_muted);
                   theme::request_repaint();
                   ImGui::SameLine();
                   body("Checking version compatibility with room server...", text, kWidth);
                 },
                 [&](const update::UpToDate& u) {
                   body("Latest version: v" + u.latest + ". You are up to date.", text, kWidth);
                 },
                 [&](const update::Available& a) {
                   // Blank in Unicode's sense: a manifest's message may hold no-break or ideographic spaces.
                   if (!base::is_blank(a.message)) {
                     body(a.message, palette_entry(tk, kHeadlineText), kWidth);
                     gap(12);
                   }
                   body(
                       "To maintain real-time CRDT synchronization across devices, your desktop app must be "
                       "updated before connecting to a remote room.",
                       text, kWidth);
                   gap(8);
                   body(kRoomNote, note, kWidth);
                   gap(24);
                   // Offered on every platform: where this build cannot update itself (a package
                   // manager's Linux build) the self-update answers Failed with the reason.
                   if (primary("Update Now")) pressed = UpdateButton::UpdateNow;
                   ImGui::SameLine(0, 8);
                   if (chip("Later")) pressed = UpdateButton::Later;
                 },
                 [&](const update::Downloading& d) {
                   body(d.message, text, kWidth);
                   gap(12);
                   // Rounded corners are limited to just under half the height, so the bar is
                   // tall enough for its 12-point radius to be drawn whole.
                   constexpr float kRadius = 12, kHeight = 2 * (kRadius + 1);
                   // The position is read before Dummy, which reserves the 440 by 26 area and
                   // moves the cursor on; the draw list paints at absolute positions and takes no
                   // part in the layout.
                   ImVec2 at = ImGui::GetCursorScreenPos();
                   ImGui::Dummy(ImVec2(kWidth, kHeight));
                   auto col = [](theme::Color32 k) { return theme::to_toolkit(k); };
                   ImDrawList* dl = ImGui::GetWindowDrawList();
                   dl->AddRectFilled(at, ImVec2(at.x + kWidth, at.y + kHeight), col(tk.track), kRadius);
                   const float f = download_fraction(d.percent);
                   // At 25 percent the fill is 110 of the 440 points wide. At zero it is left out.
                   if (f > 0)
                     dl->AddRectFilled(at, ImVec2(at.x + kWidth * f, at.y + kHeight), col(palette_entry(tk, 4)),
                                       kRadius);
                 },
                 [&](const update::ReadyToInstall&) {
                   body("The update has been downloaded and verified. Tessaline will close, install it, and reopen.",
                        text, kWidth);
                   gap(24);
                   if (primary("Install & Restart")) pressed = UpdateButton::InstallRestart;
                   ImGui::SameLine(0, 8);
                   if (chip("Later")) pressed = UpdateButton::Later;
                 },
                 [&](const update::FinishInstall& f) {
                   body(f.message, text, kWidth);
                   gap(8);
                   body(kRoomNote, note, kWidth);
                 },
                 [&](const update::Failed& f) {
                   body(f.message, palette_entry(tk, kFailureText), kWidth);
                   gap(12);
                   body(std::string("You can manually download the latest release from ") + kWebDomain + ".", note,
                        kWidth);
                   gap(24);
                   if (primary("Retry Update")) pressed = UpdateButton::Retry;
                   ImGui::SameLine(0, 8);
                   if (chip("Open Downloads Page")) pressed = UpdateButton::OpenDownloads;
                 },
             },
             s);
  theme::end_modal();
  if (pressed && apply_update_button(*pressed, s, sender, self_update, launch)) close = true;
}

void render_about_window(std::string_view installed, std::string_view latest, const Launch& launch, bool& close) {
  constexpr float kWidth = 400;
  if (!theme::begin_modal("about_modal", {kWidth + 48, 0})) {
    theme::end_modal();
    return;
  }
  const theme::Tokens tk = theme::tokens();
  const theme::Color32 text = palette_entry(tk, kBodyText);
  std::optional<AboutButton> pressed;
  if (modal_header("About Tessaline")) pressed = AboutButton::HeaderClose;
  gap(16);
  theme::rule();
  gap(16);
  body("Real-time collaborative sheet music and score editor.", text, kWidth);
  gap(16);
  // 16 points between the columns and 8 between the rows: half of each on either side of a cell.
  // The grid starts half a row gap higher and the next item half a row gap higher still, so
  // that the padding above the first row and below the last is not added to the gaps around it.
  constexpr float kHalfRowGap = 4;
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - kHalfRowGap);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, kHalfRowGap));
  const bool grid = ImGui::BeginTable("about_grid", 2, ImGuiTableFlags_SizingFixedFit, ImVec2(kWidth, 0));
  // The table copies the cell padding when it begins, so the style is restored at once, whether or
  // not the table is open.
  ImGui::PopStyleVar();
  if (grid) {
    const std::pair<const char*, std::string_view> rows[] = {
        {"INSTALLED VERSION", installed}, {"LATEST VERSION", latest}, {"AUTHORS", kAuthors}};
    for (const auto& [caption, value] : rows) {
      ImGui::TableNextRow(0, 0);
      ImGui::TableNextColumn();
      theme::eyebrow(caption);
      ImGui::TableNextColumn();
      body(value, text, 0);
    }
    ImGui::EndTable();
  }
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - kHalfRowGap);
  gap(24);
  theme::rule();
  gap(16);
  if (primary("Tessaline Website")) pressed = AboutButton::Website;
  ImGui::SameLine(0, 8);
  if (chip("Read the Maker's Story")) pressed = AboutButton::Story;
  // "Close" ends at the row's right end: placed by its own width.
  const theme::ButtonSpec close_chip = theme::chip("Close", secondary_chip());
  const float close_width = theme::measure_text(close_chip.label.text, close_chip.label.size).x + 2 * close_chip.padding.x;
  // A non-zero offset counts from the window's left edge rather than from the previous button.
  // With the content ending at 424 and a button 60 wide it starts at 364; the maximum keeps a
  // button wider than the row from starting left of it.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - close_width));
  if (clicked(theme::add(close_chip))) pressed = AboutButton::Close;
  theme::end_modal();
  if (pressed && apply_about_button(*pressed, launch)) close = true;
}

}  // namespace client::modal_router
