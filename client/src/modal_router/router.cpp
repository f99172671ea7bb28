#include "client/src/modal_router/router.hpp"

#include <algorithm>

#include "imgui.h"

#include "base/src/utf8.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/base_controls.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::modal_router {

bool bar_fixer_card_visible(const OpenDialogs& d) {
  const bool document_dialog = d.merge || d.blank || d.crop || d.score_map_job || d.score_map_editor || d.pdf_export ||
                               d.musicxml_export || d.lesson_recap || d.recap_close_prompt;
  return d.bar_fixer_tool && !document_dialog && !d.preferences;
}

std::vector<Step> steps_to_draw(const OpenDialogs& d) {
  std::vector<Step> out;
  auto add = [&](bool on, Step s) {
    if (on) out.push_back(s);
  };
  add(d.merge, Step::Merge);
  add(d.blank, Step::BlankPage);
  add(d.crop, Step::Crop);
  add(d.score_map_job || d.score_map_editor, Step::ScoreMap);
  add(d.pdf_export, Step::PdfExport);
  add(d.musicxml_export, Step::MusicXmlExport);
  add(d.pending_os_open, Step::OpenFileQuestion);
  add(d.student_claim, Step::StudentPassClaim);
  add(d.recap_close_prompt, Step::EndOfLessonQuestion);
  add(d.lesson_recap, Step::LessonRecap);
  add(d.verdict_card, Step::VerdictCard);
  add(bar_fixer_card_visible(d), Step::BarFixerCard);
  add(d.bar_fixer_menu, Step::BarFixerMenu);
  add(d.owner_erase, Step::OwnerErase);
  add(d.update, Step::UpdateWindow);
  add(d.about, Step::AboutWindow);
  add(d.comments_panel && !d.fullscreen, Step::CommentsPanel);
  add(d.room_window && !d.fullscreen, Step::RoomWindow);
  return out;
}

MergeSizing merge_sizing(float screen_width, float screen_height) {
  MergeSizing m{};
  m.width = std::clamp(screen_width - 120, 360.0f, 880.0f);
  m.height = std::clamp(screen_height - 130, 300.0f, 660.0f);
  m.list_height = std::clamp(m.height - 250, 80.0f, 320.0f);
  m.body_height = m.list_height - 34;
  m.thumb_height = 0.77f * m.body_height;
  return m;
}

std::size_t crop_page(std::size_t requested, std::size_t page_count) {
  if (page_count == 0) return 0;
  return std::min(requested, page_count - 1);
}

std::string open_file_display_name(const std::filesystem::path& p) {
  const std::filesystem::path name = p.filename();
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
  if (ports.mode && ports.mode() == ModeKind::LocalDocument && ports.clear_undo) ports.clear_undo();
}

}  // namespace

bool settle_pending_open(std::optional<std::filesystem::path>& pending, OpenFileAnswer answer,
                         const OpenFilePorts& ports) {
  if (!pending) return false;
  const ModeKind mode = ports.mode ? ports.mode() : ModeKind::Dashboard;
  if (mode != ModeKind::Room || answer == OpenFileAnswer::LeaveAndOpen) {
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
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(380 + 2 * ImGui::GetStyle().WindowPadding.x, 10000));
    ImGui::Begin("Open Score?", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 380);
    ImGui::TextUnformatted(open_file_question_text(open_file_display_name(*pending)).c_str());
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(1, 12));
    if (::client::theme::button("Leave Room & Open")) answer = OpenFileAnswer::LeaveAndOpen;
    ImGui::SameLine();
    if (::client::theme::button("Stay in Room")) answer = OpenFileAnswer::StayInRoom;
    ImGui::End();
  }
  settle_pending_open(pending, answer, ports);
}

bool room_window_should_close(const RoomCloseInput& in) {
  if (in.moderation_window_open) return false;
  if (in.escape) return true;
  if (!in.any_click || !in.interaction) return false;
  const auto [x, y] = *in.interaction;
  if (in.window && in.window->contains(x, y)) return false;
  if (in.room_button && in.room_button->contains(x, y)) return false;
  return true;
}

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

void apply_room_share_action(const RoomShareAction& action, RoomWindowState& st, RoomOperations& ops) {
  const bool in_room = st.mode == ModeKind::Room;
  const std::string code = in_room ? st.room_code : std::string();
  std::visit(Overload{
                 [&](const room_action::CreateAndHost& a) { ops.confirm_share_room(a); },
                 [&](const room_action::Invite& a) {
                   if (in_room) ops.invite_many(st.room_code, st.room_name, a);
                 },
                 [&](const room_action::RevokeInvitation& a) {
                   if (in_room) ops.revoke_invitation(st.room_code, a.id);
                 },
                 [&](const room_action::CopyRoomCode&) {
                   if (!in_room) return;
                   ops.set_clipboard(st.room_code);
                   ops.toast("Room code copied to clipboard!");
                 },
                 [&](const room_action::MakePresenter& a) { ops.crown_presenter(a.user_id, a.user_id); },
                 [&](const room_action::StopPresenting&) { ops.stand_down_as_presenter(); },
                 [&](const room_action::ToggleFollow&) {
                   st.following_presenter = !st.following_presenter;
                   st.has_last_presenter_viewport = false;
                   if (st.following_presenter) st.followed_zoom_span = ops.read_viewer_zoom_span();
                 },
                 [&](const room_action::AcceptPresentRequest& a) {
                   std::erase_if(st.present_requests, [&](const PresentRequest& r) { return r.user_id == a.user_id; });
                   ops.crown_presenter(a.user_id, a.name);
                 },
                 [&](const room_action::DismissPresentRequest& a) {
                   if (a.index < st.present_requests.size())
                     st.present_requests.erase(st.present_requests.begin() + static_cast<std::ptrdiff_t>(a.index));
                 },
                 [&](const room_action::AskToPresent&) { ops.trigger_request_present(); },
                 [&](const room_action::AddStudent& a) {
                   auto token = ops.session_token();
                   if (!token) {
                     st.add_student_error = "Sign in to add students.";
                     return;
                   }
                   if (auto failure = ops.create_student_in_room(*token, a)) st.add_student_error = *failure;
                 },
                 [&](const room_action::CopyLink& a) {
                   ops.set_clipboard(a.link);
                   st.message = "Link copied.";
                 },
                 [&](const room_action::WriteRecap&) {
                   st.room_window_open = false;
                   ops.open_lesson_recap(false);
                 },
                 [&](const room_action::ReportUser& a) { ops.open_report_user(a.user, code); },
                 [&](const room_action::ReportRoom& a) { ops.open_report_room(a.room, code); },
                 [&](const room_action::BlockUser& a) { ops.ask_to_block(a.user); },
                 [&](const room_action::UnblockUser& a) { ops.unblock_user(a.user); },
                 [&](const room_action::Close&) { st.room_window_open = false; },
             },
             action);
}

namespace {

// Where the current press started while a button is down, else the hover position.
std::optional<std::pair<float, float>> interaction_position() {
  const ImGuiIO& io = ImGui::GetIO();
  for (int b = 0; b < 5; ++b)
    if (io.MouseDown[b] || io.MouseClicked[b]) return std::pair{io.MouseClickedPos[b].x, io.MouseClickedPos[b].y};
  if (ImGui::IsMousePosValid(&io.MousePos)) return std::pair{io.MousePos.x, io.MousePos.y};
  return std::nullopt;
}

}  // namespace

void render_room_window(RoomWindowState& st, RoomOperations& ops, const RoomShareBody& body,
                        const RoomWindowFrame& frame) {
  if (!st.room_window_open || frame.fullscreen) return;
  const ImGuiIO& io = ImGui::GetIO();
  const theme::WindowFrame f = theme::modal_frame_for(theme::active_theme());
  if (frame.room_button)
    ImGui::SetNextWindowPos(ImVec2(frame.room_button->x1 + 12, frame.room_button->y1 + 4), ImGuiCond_Always,
                            ImVec2(0, 1));
  else
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 20, io.DisplaySize.y - 50), ImGuiCond_Always, ImVec2(1, 1));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(480, 100000));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(f.fill.r, f.fill.g, f.fill.b, f.fill.a));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(f.margin_left, f.margin_top));
  ImGui::Begin("Room", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  std::optional<RoomShareAction> action = body ? body() : std::nullopt;
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  ImGui::End();
  if (action) apply_room_share_action(*action, st, ops);
  if (!st.room_window_open) return;
  RoomCloseInput in;
  in.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  for (int b = 0; b < 5; ++b) in.any_click = in.any_click || ImGui::IsMouseClicked(b);
  in.interaction = interaction_position();
  in.window = ScreenRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  in.room_button = frame.room_button;
  in.moderation_window_open = frame.moderation_window_open;
  if (room_window_should_close(in)) st.room_window_open = false;
}

}  // namespace client::modal_router
