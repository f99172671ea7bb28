/*
 * Decides which steps draw, settles a pending request to open a file, and places and closes the
 * room window. Most functions are plain rules over their arguments; render_os_open_modal is the
 * one that draws, and it hands its answer to settle_pending_open, which owns the emptying of the
 * pending path. The application is reached only through the ports, each checked for being set
 * before it is called.
 */
#include "client/src/modal_router/router.hpp"

#include <algorithm>

#include "imgui.h"

#include "base/src/utf8.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modal_router {

bool bar_fixer_card_visible(const OpenDialogs& d) {
  // The verdict card, the update and about windows and the other dialogs left out here do not hide
  // the card.
  const bool document_dialog = d.merge_modal_open || d.blank || d.crop || d.score_map_job || d.score_map_editor || d.pdf_export ||
                               d.musicxml_export || d.lesson_recap || d.recap_close_prompt;
  return d.bar_fixer_tool && !document_dialog && !d.preferences;
}

bool step_open(Step step, const OpenDialogs& d) {
  switch (step) {
    case Step::Merge: return d.merge_modal_open;
    case Step::BlankPage: return d.blank;
    case Step::Crop: return d.crop;
    case Step::ScoreMap: return d.score_map_job || d.score_map_editor;
    case Step::PdfExport: return d.pdf_export;
    case Step::MusicXmlExport: return d.musicxml_export;
    case Step::OpenFileQuestion: return d.pending_os_open;
    case Step::StudentPassClaim: return d.student_claim;
    case Step::EndOfLessonQuestion: return d.recap_close_prompt;
    case Step::LessonRecap: return d.lesson_recap;
    case Step::VerdictCard: return d.verdict_card;
    case Step::BarFixerCard: return bar_fixer_card_visible(d);
    case Step::BarFixerMenu: return d.bar_fixer_menu;
    case Step::OwnerErase: return d.owner_erase;
    case Step::UpdateWindow: return d.update;
    case Step::AboutWindow: return d.about;
    case Step::CommentsPanel: return d.comments_panel && !d.fullscreen;
    case Step::RoomWindow: return d.room_window && !d.fullscreen;
  }
  return false;
}

std::size_t crop_page(std::size_t requested, std::size_t page_count) {
  // Tested first because page_count - 1 would wrap round to a huge number at 0. With 5 pages, a
  // request for 9 gives 4.
  if (page_count == 0) return 0;
  return std::min(requested, page_count - 1);
}

std::string open_file_display_name(const std::filesystem::path& p) {
  // The last component, also of a path that ends in separators (whose file name is empty); a
  // path with none (the root) is written out whole.
  std::filesystem::path name;
  // For "/scores/trio/" the parts are "scores", "trio" and an empty one, so the name stays "trio".
  for (const std::filesystem::path& part : p.relative_path())
    if (!part.empty()) name = part;
  const std::string raw = name.empty() ? p.string() : name.string();
  return base::utf8_lossy(raw);
}

std::string open_file_question_text(std::string_view name) {
  return "Opening \u201c" + std::string(name) +
         "\u201d will leave this collaborative room. Your markings in the room are already saved with it.";
}

namespace {

void open_now(const std::filesystem::path& p, const OpenFilePorts& ports) {
  if (ports.open_file_path) ports.open_file_path(p);
  // The mode is asked again after the opening, which may have changed it; the undo history is
  // cleared only if a local document is now in front.
  if (ports.mode && ports.mode() == ModeKind::LocalDocument && ports.clear_undo) ports.clear_undo();
}

}  // namespace

bool settle_pending_open(std::optional<std::filesystem::path>& pending, OpenFileAnswer answer,
                         const OpenFilePorts& ports) {
  if (!pending) return false;
  // Without a mode port the user counts as outside a room, so the file opens without a question.
  const ModeKind mode = ports.mode ? ports.mode() : ModeKind::Dashboard;
  if (mode != ModeKind::Room || answer == OpenFileAnswer::LeaveAndOpen) {
    // The path is taken out and the request emptied before the ports run, so a new request made
    // during the opening is not wiped afterwards.
    std::filesystem::path p = std::move(*pending);
    pending.reset();
    open_now(p, ports);
    return false;
  }
  if (answer == OpenFileAnswer::StayInRoom) {
    pending.reset();
    return false;
  }
  return true;
}

void render_os_open_modal(std::optional<std::filesystem::path>& pending, const OpenFilePorts& ports) {
  if (!pending) return;
  const ModeKind mode = ports.mode ? ports.mode() : ModeKind::Dashboard;
  OpenFileAnswer answer = OpenFileAnswer::None;
  if (mode == ModeKind::Room) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The widest window is the 380 points of text plus the padding on both sides, so the wrap
    // width below fits exactly: padding of 8 gives 396.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(380 + 2 * ImGui::GetStyle().WindowPadding.x, 10000));
    ImGui::Begin("Open Score?", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 380);
    ImGui::TextUnformatted(open_file_question_text(open_file_display_name(*pending)).c_str());
    ImGui::PopTextWrapPos();
    ::client::theme::extra_gap(12);
    if (::client::theme::button("Leave Room & Open")) answer = OpenFileAnswer::LeaveAndOpen;
    ImGui::SameLine();
    if (::client::theme::button("Stay in Room")) answer = OpenFileAnswer::StayInRoom;
    ImGui::End();
  }
  // Also reached outside a room, where no window was drawn and the answer is None; the file then
  // opens at once.
  settle_pending_open(pending, answer, ports);
}

bool room_window_should_close(const RoomCloseInput& in) {
  // Comes before the Escape test, so neither Escape nor a click closes the room window while the
  // moderation window is open.
  if (in.moderation_window_open) return false;
  if (in.escape) return true;
  if (!in.any_click || !in.interaction) return false;
  const auto [x, y] = *in.interaction;
  if (in.window && in.window->contains(x, y)) return false;
  // A click on the room button does not count as outside, which leaves that click to the button
  // itself.
  if (in.room_button && in.room_button->contains(x, y)) return false;
  return true;
}

RoomWindowPlace room_window_place(const std::optional<ScreenRect>& button, float screen_width, float screen_height) {
  // A button whose bottom-right corner is at (100, 700) gives (112, 704); pivot (0, 1) puts the
  // window's bottom-left corner there.
  if (button) return {button->x1 + 12, button->y1 + 4, 0, 1};
  return {screen_width - 20, screen_height - 50, 1, 1};
}

}  // namespace client::modal_router
