/*
 * Draws the start page for one frame and carries out the choice it returns. start_page is the way
 * in: while the activity page is open it hands the frame to activity_page, otherwise room_dialogs
 * runs before the page itself. Choices that open a file, open a recent score or set the theme are
 * handled in start_page, and the rest go to apply_start_action. The functions share
 * StartPageState, where hosting_armed and pending_host_path carry a score from the create-room
 * prompt through host_if_armed to host_pending_score, which shares it once it is the open local
 * document.
 */
#include "client/src/app/start_step.hpp"

#include <imgui.h>

#include <chrono>

#include "client/src/api/identity.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_step.hpp"
#include "client/src/app/documents_session.hpp"
#include "client/src/app/pages_requests.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/settings_window.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/launch.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/rooms/share_action_types.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::app::start {

namespace {

std::uint64_t unix_now() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// A failure ends in a toast and callers get no result, which is why host_if_armed compares the
// open document with the path to learn whether the opening worked.
void open(PdfViewerApp& app, const std::filesystem::path& path) {
  if (auto r = app.open_file_path(path); !r)
    show_toast(*app.board, "Failed to open " + path.filename().string() + ": " + r.error());
}

// Both type and id must match, so an item of another type with the same id is passed over, and the
// first of several matches wins. The pointer goes into the vector and lasts only until the vector
// is changed.
const history::HistoryItem* first_room(const std::vector<history::HistoryItem>& items, const std::string& code) {
  for (const auto& item : items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code) return &item;
  return nullptr;
}

history::HistoryItem* first_room(std::vector<history::HistoryItem>& items, const std::string& code) {
  for (auto& item : items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code) return &item;
  return nullptr;
}

void join(PdfViewerApp& app, const std::string& code) {
  app.start->hosting_armed = 0;
  // A room with no stored zoom, or one not in the history, keeps the current zoom.
  if (const auto* item = first_room(history::items(*app.history), code); item && item->zoom_factor)
    app.document->zoom_factor = *item->zoom_factor;
  rooms::begin_join(app, code);
}

void remove_rooms(PdfViewerApp& app, const std::string& code) {
  app.history->remove_item(code, history::ItemType::RemoteRoom);
}

// A room the signed-in user hosts is deleted on the service; any other is only forgotten here.
bool deletes_for_everyone(const PdfViewerApp& app, const std::string& code) {
  const api::Identity* me = account::identity(app);
  const history::HistoryItem* item = first_room(history::items(*app.history), code);
  // Without an identity or a history item the answer is false, and the room is only removed
  // locally.
  if (!me || !item) return false;
  // The hosted flag is enough by itself. Otherwise the owner must equal the user's email exactly,
  // and an empty owner never counts as a match.
  return item->hosted || (item->owner && !item->owner->empty() && *item->owner == me->email);
}

void room_dialogs(PdfViewerApp& app, platform::shell::Frame& f) {
  StartPageState& s = *app.start;
  if (s.pending_delete) {
    // Asked again in each frame the dialog is up, so its wording follows a change of identity;
    // confirm_room_delete asks once more before it acts.
    const bool for_everyone = deletes_for_everyone(app, s.pending_delete->first);
    switch (start_page::render_delete_room_confirm(s.pending_delete->second, for_everyone, &s.delete_layout)) {
      case start_page::DeleteRoomAnswer::Delete: confirm_room_delete(app); break;
      case start_page::DeleteRoomAnswer::NeverMind: s.pending_delete.reset(); break;
      case start_page::DeleteRoomAnswer::None: break;
    }
    f.request_repaint();
  }
  if (s.create_prompt_open) {
    // The callback may be unset, and calling an empty std::function throws, so it is tested first.
    const bool library = s.library_has_scores && s.library_has_scores();
    const std::uint8_t answer = start_page::render_create_room_prompt(library, &s.prompt_layout);
    if (answer != start_page::kPromptOpen) {
      s.create_prompt_open = false;
      // Any answer closes the prompt and disarms hosting; the library and browse branches below
      // arm it again.
      s.hosting_armed = 0;
      f.request_repaint();
    }
    // The score picked in the library is hosted once it is open.
    if (answer == start_page::kPromptLibrary && library) {
      // Armed before the library is shown, so library_pick_armed already answers true while that
      // call runs.
      s.hosting_armed = 1;
      if (s.show_library_scores) s.show_library_scores();
    }
    if (answer == start_page::kPromptBrowse && !app.headless) {
      s.hosting_armed = 2;
      document_actions::ZenityDialogs dialogs(chrome::system_launcher());
      if (auto path = dialogs.open_file("Pick a score to host", "PDF Document", {"pdf", "PDF"})) {
        open(app, *path);
        // Must follow the opening, because it compares the path with the document that is open
        // now.
        host_if_armed(app, *path);
      } else {
        // A cancelled dialog disarms here; on the other road host_if_armed does it.
        s.hosting_armed = 0;
      }
    }
  }
}

// Needs app.history to be set, which start_page checks before calling.
void activity_page(PdfViewerApp& app, platform::shell::Frame& f) {
  StartPageState& s = *app.start;
  const history::HistoryManager& h = *app.history;
  std::vector<history::HistoryItem>& items = history::items(*app.history);
  namespace ap = ::client::rooms::activity_page;
  const ap::ActivityInputs in{items,
                              history::username(h),
                              history::connected_users(h),
                              history::room_comments_cache(h),
                              rooms::room_comments_cache(app),
                              ap::disk_sidecars()};
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->WorkPos);
  ImGui::SetNextWindowSize(vp->WorkSize);
  ImGui::Begin("##activity_page", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Measured after Begin, so that it is this window's width and not another's.
  const float w = ImGui::GetContentRegionAvail().x;
  const auto width_class = static_cast<std::uint8_t>(theme::content_column_layout(w).size_class);
  ui::activity::ActivityView view = ap::build_view(s.activity, in, width_class);
  s.last_activity_action = ui::activity::render(view);
  // ImGui wants an End for every Begin, so it comes before the early return.
  ImGui::End();
  if (!s.last_activity_action) return;
  f.request_repaint();
  const ap::Outcome out = ap::apply(s.activity, *s.last_activity_action, items);
  if (out.page_index && out.pin) s.reveal_comment = std::make_pair(*out.page_index, *out.pin);
  if (out.zoom) app.document->zoom_factor = *out.zoom;
  // Entering a room takes precedence when the outcome also names a score.
  if (out.enter_room) {
    app.start->hosting_armed = 0;
    rooms::begin_join(app, *out.enter_room);
  } else if (out.open_score) {
    open(app, *out.open_score);
  }
}

}  // namespace

std::string room_label(const std::vector<history::HistoryItem>& items, const std::string& code) {
  const history::HistoryItem* item = first_room(items, code);
  return item ? start_page::room_label(*item) : code;
}

// Exactly one branch is compiled for each kind of answer. A new kind without a branch of its own
// falls into the last else and does nothing, with no compile error.
void apply_start_action(PdfViewerApp& app, const start_page::StartAction& action) {
  StartPageState& s = *app.start;
  namespace act = start_page::act;
  auto& items = history::items(*app.history);
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, act::OpenRoom>) {
          join(app, a.code);
        } else if constexpr (std::is_same_v<A, act::ArchiveRoom>) {
          const std::string label = room_label(items, a.code);
          // A room missing from the local history is still archived on the account and still
          // offered for undo, labelled with its code.
          if (auto* item = first_room(items, a.code)) {
            item->archived = true;
            history::save(*app.history);
          }
          account::archive_recent_room(app, a.code, true);
          // Only one room is remembered: after archiving A and then B, the undo strip names B.
          s.last_archived = std::make_pair(a.code, label);
        } else if constexpr (std::is_same_v<A, act::UnarchiveRoom>) {
          if (auto* item = first_room(items, a.code)) {
            item->archived = false;
            history::save(*app.history);
          }
          account::archive_recent_room(app, a.code, false);
          s.last_archived.reset();
        } else if constexpr (std::is_same_v<A, act::DeleteRoom> || std::is_same_v<A, act::ForgetRoom>) {
          // Nothing is deleted yet. Both answers lead to the same confirmation in room_dialogs,
          // and the label is copied so that it stays whatever happens to the item.
          s.pending_delete = std::make_pair(a.code, room_label(items, a.code));
        } else if constexpr (std::is_same_v<A, act::CreateRoom>) {
          // room_dialogs has already run in this frame, so the prompt appears in the next one.
          s.create_prompt_open = true;
        } else if constexpr (std::is_same_v<A, act::ShowActivity>) {
          ::client::rooms::activity_page::show(s.activity, a.person);
        } else if constexpr (std::is_same_v<A, act::SignIn>) {
          account::open_sign_in(app);
        } else if constexpr (std::is_same_v<A, act::SignOut>) {
          account::request_sign_out(app);
        } else if constexpr (std::is_same_v<A, act::OpenAccountSettings>) {
          settings_window::open(app);
        } else if constexpr (std::is_same_v<A, act::AnswerInvitation>) {
          account::answer_invitation(app, a.id, a.accept);
        } else if constexpr (std::is_same_v<A, act::NewBlank>) {
          pages::request_new_blank_score(app);
        } else {
          // Opening a file or a recent score and the theme are the start page step's own.
        }
      },
      action);
}

void confirm_room_delete(PdfViewerApp& app) {
  StartPageState& s = *app.start;
  if (!s.pending_delete) return;
  // Moved out first, since the reset below destroys the pair.
  const std::string code = std::move(s.pending_delete->first);
  s.pending_delete.reset();
  // Must come before remove_rooms: the decision reads the history item which that call removes,
  // and without it the answer would be false.
  if (deletes_for_everyone(app, code)) account::delete_room_for_everyone(app, code);
  remove_rooms(app, code);
  if (s.last_archived && s.last_archived->first == code) s.last_archived.reset();
}


bool library_pick_armed(const PdfViewerApp& app) { return app.start->hosting_armed == 1; }

bool disarm_library_pick(PdfViewerApp& app) {
  // Only the library's pick (1) is dropped; a file dialog's hosting (2) is left armed.
  if (app.start->hosting_armed != 1) return false;
  app.start->hosting_armed = 0;
  return true;
}

void host_if_armed(PdfViewerApp& app, const std::filesystem::path& path) {
  StartPageState& s = *app.start;
  // Reading and clearing in one go makes the arming good for a single opening: a second call finds
  // 0 and leaves pending_host_path as it is.
  const std::uint8_t armed = std::exchange(s.hosting_armed, 0);
  if (armed == 0) return;
  const auto open = app.document_path();
  std::filesystem::path as_pdf = path;
  // The open document may be a PDF beside the chosen file: for suite.png both suite.png and
  // suite.pdf are accepted. When neither is open, as after a failed opening, the pending path is
  // cleared.
  as_pdf.replace_extension("pdf");
  if (open && (*open == path || *open == as_pdf))
    s.pending_host_path = path;
  else
    s.pending_host_path.reset();
}

void host_pending_score(PdfViewerApp& app, platform::shell::Frame&, AppServices&) {
  StartPageState& s = *app.start;
  // The request is kept, not dropped, while the mode is anything but a local document.
  if (!s.pending_host_path || !std::holds_alternative<mode::LocalDocument>(app.mode)) return;
  const auto open = app.document_path();
  std::filesystem::path as_pdf = *s.pending_host_path;
  as_pdf.replace_extension("pdf");
  // Another open document also leaves the request waiting for a later call.
  if (!open || (*open != *s.pending_host_path && *open != as_pdf)) return;
  // Cleared before sharing, so that a later call cannot share the same score twice.
  s.pending_host_path.reset();
  room_share::confirm_share_room(app, {room_share::default_room_name(open), true, false, {}, {}});
}

void start_page(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  // The history is dereferenced below and in activity_page, so nothing runs without it. These
  // returns leave the last layout and action untouched.
  if (!std::holds_alternative<mode::Dashboard>(app.mode) || !app.history || !f.imgui()) return;
  StartPageState& s = *app.start;
  if (s.activity.page) {
    activity_page(app, f);
    return;
  }
  room_dialogs(app, f);
  start_page::StartView view;
  // The view holds pointers into the account and the page's state, so it must not outlive this
  // frame.
  view.invitations = account::signed_in(app) ? &account::pending_invitations(app) : &s.invitations;
  view.history_items = &history::items(*app.history);
  view.recent_people = &s.people;
  view.presence = &s.presence;
  view.join_text = &s.join_text;
  view.identity = account::identity(app);
  // A scripted run without an account service to reach offers no rooms.
  view.rooms_available = !account::offline(app);
  view.now = unix_now();
  if (s.last_archived) view.undo = s.last_archived;
  if (s.draw_library) {
    view.library_hub = [&] { s.draw_library(f); };
    // The library's card shows the recent rooms in its band while it is on its Recent face.
    view.rooms_in_hub = true;
  }

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // Position and size apply to the next Begin, so they are set just before it.
  ImGui::SetNextWindowPos(vp->WorkPos);
  ImGui::SetNextWindowSize(vp->WorkSize);
  ImGui::Begin("##start_page", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Emptied first, so that a control not drawn in this frame leaves no old rectangle behind.
  s.layout = {};
  start_page::assign_answer(s.last_action, start_page::render_start_page(view, &s.layout));
  ImGui::End();
  if (!s.last_action) return;
  f.request_repaint();
  namespace act = start_page::act;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, act::OpenFile>) {
          s.hosting_armed = 0;
          // The File menu's road: the desktop's dialog, or the queued path of a scripted run.
          documents::open_with_dialog(app);
        } else if constexpr (std::is_same_v<A, act::OpenRecent>) {
          // An ordinary opening gives up a library pick still waiting, so the score is not taken
          // for one to host.
          s.hosting_armed = 0;
          open(app, a.path);
        } else if constexpr (std::is_same_v<A, act::SetTheme>) {
          history::set_theme(*app.history, a.theme);
        } else {
          // A copy of the whole answer: the same value as `a` made into an answer, without
          // compiling that making for every kind of answer.
          apply_start_action(app, start_page::StartAction(*s.last_action));
        }
      },
      *s.last_action);
}

}  // namespace client::app::start
