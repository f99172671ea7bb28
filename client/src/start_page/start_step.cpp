#include "client/src/start_page/start_step.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "client/src/api/identity.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/library/runtime.hpp"
#include "client/src/model/connected_user_record.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::start_page::start {

namespace commands = ::client::frame::commands;

namespace {

using commands::Command;

// The question before a room is deleted or forgotten, as the keyboard's owner knows it.
constexpr const char* kDeleteRoomWindow = "Delete room";

// A page that fills the window is a panel: it stands on the theme's panel fill.
void begin_page_panel(const char* name) {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(theme::panel_fill(theme::active_theme())));
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleColor();
}

std::uint64_t unix_now() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

void open(StartCalls& calls, commands::Commands& out, const std::filesystem::path& path) {
  if (auto error = calls.open_score(path))
    out.push(Command::ShowToast, commands::Text{"Failed to open " + path.filename().string() + ": " + *error});
}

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

void join(StartPageState& s, const StartInputs& in, commands::Commands& out, const std::string& code) {
  s.runtime->host_pick = 0;
  if (const auto* item = first_room(history::items(*in.history), code); item && item->zoom_factor && in.restore_zoom)
    in.restore_zoom(*item->zoom_factor);
  out.push(Command::JoinRoom, commands::Text{code});
}

// A room the signed-in user hosts is deleted on the service; any other is only forgotten here.
bool deletes_for_everyone(const StartInputs& in, const std::string& code) {
  const api::Identity* me = in.identity;
  const history::HistoryItem* item = first_room(history::items(*in.history), code);
  if (!me || !item) return false;
  return item->hosted || (item->owner && !item->owner->empty() && *item->owner == me->email);
}

// The page's dialogs, in this order: the question before a room is deleted, the blank-page
// dialog, the create-room prompt.
void page_dialogs(StartPageState& s, const StartInputs& in, StartCalls& calls, platform::shell::Frame& f) {
  if (s.pending_delete) {
    const bool for_everyone = deletes_for_everyone(in, s.pending_delete->first);
    switch (start_page::render_delete_room_confirm(s.pending_delete->second, for_everyone, &s.delete_layout,
                                                   in.identity != nullptr)) {
      case start_page::DeleteRoomAnswer::Delete: confirm_room_delete(s, in, calls); break;
      case start_page::DeleteRoomAnswer::NeverMind: s.pending_delete.reset(); break;
      // Unanswered, Escape is "Never mind".
      case start_page::DeleteRoomAnswer::None:
        if (frame::escape_for(kDeleteRoomWindow)) s.pending_delete.reset();
        break;
    }
    f.request_repaint();
  }
  calls.render_blank_modal();
  if (s.runtime->create_room_prompt) {
    const bool library = s.library && s.library->has_scores();
    const std::uint8_t answer = start_page::render_create_room_prompt(library, &s.prompt_layout);
    if (answer != start_page::kPromptOpen) {
      s.runtime->create_room_prompt = false;
      s.runtime->host_pick = 0;
      f.request_repaint();
    }
    // The score picked in the library is hosted once it is open.
    if (answer == start_page::kPromptLibrary && library) {
      s.runtime->host_pick = 1;
      s.library->show_scores();
    }
    if (answer == start_page::kPromptBrowse && !in.headless) calls.pick_score_to_host();
  }
}

void render_user_activity_page(StartPageState& s, const StartInputs& in, StartCalls& calls, commands::Commands& out,
                               platform::shell::Frame& f) {
  const history::HistoryManager& h = *in.history;
  std::vector<history::HistoryItem>& items = history::items(*in.history);
  namespace ap = ::client::rooms::activity_page;
  static const ap::CommentCache kNoComments;
  const ap::ActivityInputs activity_in{items,
                                       history::username(h),
                                       history::connected_users(h),
                                       history::room_comments_cache(h),
                                       in.room_comments ? *in.room_comments : kNoComments,
                                       ap::disk_sidecars()};
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->WorkPos);
  ImGui::SetNextWindowSize(vp->WorkSize);
  begin_page_panel("##activity_page");
  // A scroll area at least 64 by 64 points, holding the page in the content column (24 points of
  // space above it, 48 below).
  const ImVec2 room = ImGui::GetContentRegionAvail();
  ImGui::BeginChild("##activity_scroll", {std::max(64.0f, room.x), std::max(64.0f, room.y)}, false);
  theme::content_column([&](int size_class) {
    ui::activity::ActivityView view = ap::build_view(s.activity, activity_in, static_cast<std::uint8_t>(size_class));
    s.last_activity_action = ui::activity::render(view);
  });
  ImGui::EndChild();
  ImGui::End();
  if (!s.last_activity_action) return;
  f.request_repaint();
  const ap::Outcome outcome = ap::apply(s.activity, *s.last_activity_action, items);
  if (outcome.page_index && outcome.pin) s.reveal_comment = std::make_pair(*outcome.page_index, *outcome.pin);
  if (outcome.zoom && in.restore_zoom) in.restore_zoom(*outcome.zoom);
  if (outcome.enter_room) {
    s.runtime->host_pick = 0;
    out.push(Command::JoinRoom, commands::Text{*outcome.enter_room});
  } else if (outcome.open_score) {
    open(calls, out, *outcome.open_score);
  }
}

}  // namespace

std::string room_label(const std::vector<history::HistoryItem>& items, const std::string& code) {
  const history::HistoryItem* item = first_room(items, code);
  return item ? start_page::room_label(*item) : code;
}

void apply_dashboard_action(StartPageState& s, const StartInputs& in, StartCalls& calls, commands::Commands& out,
                        const start_page::DashboardAction& action) {
  namespace act = start_page::act;
  auto& items = history::items(*in.history);
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, act::OpenRoom>) {
          join(s, in, out, a.code);
        } else if constexpr (std::is_same_v<A, act::ArchiveRoom>) {
          const std::string label = room_label(items, a.code);
          if (auto* item = first_room(items, a.code)) {
            item->archived = true;
            history::save(*in.history);
          }
          calls.archive_recent_room(a.code, true);
          s.last_archived = std::make_pair(a.code, label);
          s.last_archived_at = in.now;  // its 10 seconds start now
        } else if constexpr (std::is_same_v<A, act::UnarchiveRoom>) {
          if (auto* item = first_room(items, a.code)) {
            item->archived = false;
            history::save(*in.history);
          }
          calls.archive_recent_room(a.code, false);
          s.last_archived.reset();
        } else if constexpr (std::is_same_v<A, act::DeleteRoom> || std::is_same_v<A, act::ForgetRoom>) {
          s.pending_delete = std::make_pair(a.code, room_label(items, a.code));
        } else if constexpr (std::is_same_v<A, act::CreateRoom>) {
          s.runtime->create_room_prompt = true;
        } else if constexpr (std::is_same_v<A, act::ShowActivity>) {
          ::client::rooms::activity_page::show(s.activity, a.person);
        } else if constexpr (std::is_same_v<A, act::SignIn>) {
          calls.open_sign_in();
        } else if constexpr (std::is_same_v<A, act::SignOut>) {
          calls.request_sign_out();
        } else if constexpr (std::is_same_v<A, act::OpenAccountSettings>) {
          calls.open_settings();
        } else if constexpr (std::is_same_v<A, act::AnswerInvitation>) {
          calls.answer_invitation(a.id, a.accept);
        } else if constexpr (std::is_same_v<A, act::NewBlank>) {
          // The blank-page dialog for a new score, opened by the frame's commands step.
          out.push(Command::NewBlankScore);
        } else {
          // Opening a file or a recent score and the theme are the start page step's own.
        }
      },
      action);
}

void confirm_room_delete(StartPageState& s, const StartInputs& in, StartCalls& calls) {
  if (!s.pending_delete) return;
  const std::string code = std::move(s.pending_delete->first);
  s.pending_delete.reset();
  if (deletes_for_everyone(in, code)) calls.delete_room_for_everyone(code);
  in.history->remove_item(code, history::ItemType::RemoteRoom);
  if (s.last_archived && s.last_archived->first == code) s.last_archived.reset();
}

bool library_pick_armed(const StartPageState& s) { return s.runtime->host_pick == 1; }

bool disarm_library_pick(StartPageState& s) {
  if (s.runtime->host_pick != 1) return false;
  s.runtime->host_pick = 0;
  return true;
}

void host_picked_score(StartPageState& s, StartCalls& calls, commands::Commands& out,
                       const std::filesystem::path& path) {
  s.runtime->host_pick = 2;
  open(calls, out, path);
  host_if_armed(s, path);
}

void host_if_armed(StartPageState& s, const std::filesystem::path& path) {
  const std::uint8_t armed = std::exchange(s.runtime->host_pick, 0);
  if (armed != 0) s.runtime->host_path = path;
}

namespace {

// A request of the library to host a score, taken (cleared) when that score is the open document
// of a local score, or the PDF made of it when it is a picture.
bool take_when_open(std::optional<std::filesystem::path>& asked, const StartInputs& in,
                    const std::optional<std::filesystem::path>& open) {
  if (!asked || !in.local_document || !open) return false;
  std::filesystem::path as_pdf = *asked;
  as_pdf.replace_extension("pdf");
  if (*open != *asked && *open != as_pdf) return false;
  asked.reset();
  return true;
}

}  // namespace

void host_pending_score(StartPageState& s, const StartInputs& in, StartCalls& calls) {
  const auto open = calls.document_path();
  if (take_when_open(s.runtime->room_setup_path, in, open)) calls.share_open_score();
  if (take_when_open(s.runtime->host_path, in, open)) calls.host_open_score();
}

// How many of the people met in rooms the start page shows.
constexpr std::size_t kRecentPeopleShown = 5;

// The page's answer of this frame, carried out.
static void carry_out_answer(StartPageState& s, const StartInputs& in, StartCalls& calls, commands::Commands& out,
                      platform::shell::Frame& f);

void start_page(StartPageState& s, const StartInputs& in, StartCalls& calls, commands::Commands& out,
                platform::shell::Frame& f) {
  if (!in.on_dashboard || !in.history || !f.imgui()) return;
  if (s.activity.page) {
    render_user_activity_page(s, in, calls, out, f);
    return;
  }
  start_page::StartView view;
  view.invitations = in.account_invitations ? in.account_invitations : &s.invitations;
  view.history_items = &history::items(*in.history);
  // The people met in rooms: the first five the settings remember, in the order kept there.
  s.people.clear();
  for (const model::ConnectedUserRecord& met : history::connected_users(*in.history)) {
    if (s.people.size() == kRecentPeopleShown) break;
    s.people.push_back({met.username, met.shared_rooms});
  }
  view.recent_people = &s.people;
  view.presence = &s.presence;
  view.join_text = &s.join_text;
  view.identity = in.identity;
  // The logo: the program's own icon, uploaded once (a picture that does not decode is tried
  // again in the next frame).
  view.logo = theme::dashboard_logo([&calls](const std::string& name, std::uint32_t w, std::uint32_t h,
                                               std::vector<std::uint8_t> rgba, bool linear) {
    return calls.upload_picture(name, w, h, std::move(rgba), linear);
  });
  // A scripted run without an account service to reach offers no rooms.
  view.rooms_available = !in.offline;
  view.now = unix_now();
  // The undo strip of an archived room shows for 10 seconds from the archiving; a frame is asked
  // for when they are over, so that it goes without input.
  if (s.last_archived) {
    constexpr auto kUndoShown = std::chrono::seconds(10);
    if (!s.last_archived_at) s.last_archived_at = f.now();
    const auto shown_for = f.now() - *s.last_archived_at;
    if (shown_for >= kUndoShown)
      s.last_archived.reset();
    else
      f.request_repaint_after(std::chrono::duration_cast<std::chrono::milliseconds>(kUndoShown - shown_for));
  }
  if (!s.last_archived) s.last_archived_at.reset();
  if (s.last_archived) view.undo = s.last_archived;
  if (s.library_card) {
    view.library_hub = [&] { s.library_card->draw(f); };
    // The library's card shows the recent rooms in its band while it is on its Recent face.
    view.rooms_in_hub = true;
  }

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->WorkPos);
  ImGui::SetNextWindowSize(vp->WorkSize);
  begin_page_panel("##start_page");
  s.layout = {};
  start_page::assign_answer(s.last_action, start_page::render_start_page(view, &s.layout));
  ImGui::End();
  if (s.last_action) carry_out_answer(s, in, calls, out, f);
}

static void carry_out_answer(StartPageState& s, const StartInputs& in, StartCalls& calls, commands::Commands& out,
                      platform::shell::Frame& f) {
  f.request_repaint();
  namespace act = start_page::act;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, act::OpenFile>) {
          s.runtime->host_pick = 0;
          // The File menu's road: the desktop's dialog, or the queued path of a scripted run.
          calls.open_with_dialog();
        } else if constexpr (std::is_same_v<A, act::OpenRecent>) {
          s.runtime->host_pick = 0;
          open(calls, out, a.path);
        } else if constexpr (std::is_same_v<A, act::SetTheme>) {
          history::set_theme(*in.history, a.theme);
        } else {
          // A copy of the whole answer: the same value as `a` made into an answer, without
          // compiling that making for every kind of answer.
          apply_dashboard_action(s, in, calls, out, start_page::DashboardAction(*s.last_action));
        }
      },
      *s.last_action);
}

void install(StartPageState& s, const Deps& d, frame::Registry& slots) {
  // Without the library's runtime, which keeps the create-room prompt, the page is as unbound as
  // without its host: the schedule names it and the program refuses to start.
  s.runtime = d.runtime;
  slots.bound("start page", d.host != nullptr && d.runtime != nullptr);
  slots.window("Create a room", frame::Modality::Modal, [&s] { return s.runtime && s.runtime->create_room_prompt; });
  slots.window(kDeleteRoomWindow, frame::Modality::Modal, [&s] { return s.pending_delete.has_value(); });
  slots.fill("start page", [&s, d](platform::shell::Frame& f) {
    const StartInputs in = d->inputs();
    const std::size_t from = d.queue->queued.size();
    start_page(s, in, *d.calls, *d.queue, f);
    d->carry_out_asked(from);
    // The dialogs come after the page and its answer carried out, so that a dialog the answer
    // opens (a new blank score's) is drawn in the frame of the click.
    // (A score the answer opened leaves the start page at once.)
    if (const StartInputs now = d->inputs(); now.on_dashboard && now.history && f.imgui() && !s.activity.page)
      page_dialogs(s, now, *d.calls, f);
  });
  slots.fill("score to host", [&s, d](platform::shell::Frame&) {
    const StartInputs in = d->inputs();
    const std::size_t from = d.queue->queued.size();
    host_pending_score(s, in, *d.calls);
    d->carry_out_asked(from);
  });
  // An answer another feature asks the page to carry out (the library's room and activity
  // choices), kept as the page's last answer when it asks.
  slots.handle_at_once(commands::Command::ApplyStartAction, [&s, d](const commands::Queued& q) {
    const auto* a = std::get_if<commands::StartAnswer>(&q.payload);
    if (!a) return;
    if (a->record) {
      const std::optional<DashboardAction> answer = a->action;
      assign_answer(s.last_action, answer);
    }
    const StartInputs in = d->inputs();
    const std::size_t from = d.queue->queued.size();
    apply_dashboard_action(s, in, *d.calls, *d.queue, a->action);
    d->carry_out_asked(from);
  });
  slots.handle_at_once(commands::Command::DisarmLibraryPick,
                       [&s](const commands::Queued&) { (void)disarm_library_pick(s); });
}

}  // namespace client::start_page::start
