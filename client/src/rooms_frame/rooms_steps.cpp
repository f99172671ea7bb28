// The rooms' steps in the frame's slots: each is bound once to the rooms' state and what it reads
// of the others, gathers that when it runs, and carries out what it queued in the frame that
// asked; with the presenter's and the share window's commands.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"

namespace client::rooms_frame {

namespace sh = platform::shell;
using commands::Command;

namespace {

// One call of the rooms over their state with the application's queue, then what the call asked
// of the others, at once.
template <class Call>
void asking(const Deps& d, Call&& call) {
  commands::Commands& queue = d->queue();
  const std::size_t from = queue.queued.size();
  call(queue);
  d->carry_out_asked(from);
}

using PollStep = void (*)(RoomsState&, const RoomsInputs&, commands::Commands&, sh::Frame&);

}  // namespace

void room_window_step(RoomsState& r, const Deps& d, sh::Frame& f) {
  // A closed share window reads nothing of the others (it only ends its codes' frame; the student
  // form's answer waits for it to open): its records are gathered only while it is open.
  const bool open = r.share && r.share->open;
  asking(d, [&](commands::Commands& out) {
    room_share::render_room_window(r, open ? d->share_inputs() : ShareWindowInputs{}, d->share_calls(), out, f);
  });
}

void presenter_command(RoomsState& r, const Deps& d, Command c) {
  const ::client::rooms::PresenterRoom room = d->presenter_room();
  // The room knows its presenter by name: a host with none (not signed in, no user name set) is
  // told so and offered the sign-in, instead of a press that changes nothing.
  if (c == Command::CrownPresenter && room.host && room.local_user.empty()) {
    asking(d, [](commands::Commands& out) { out.push(Command::ShowToast, commands::Text{std::string(kSignInToPresent)}); });
    d->open_sign_in();
    return;
  }
  asking(d, [&](commands::Commands& out) { carry_out_presenter_command(r, room, out, c); });
}

namespace {

using platform::shell::Key;
namespace keys = frame::commands;

// The room's keys: sharing, and asking for, giving and handing back the presenter's place. Each
// takes its press also when it may not act.
constexpr keys::Row kKeys[] = {
    {Command::ShareRoom, {keys::cmd(Key::H, keys::kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+H", keys::gates::may_share,
     false, true},
    {Command::RequestPresent, {keys::cmd(Key::R, keys::kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+R",
     keys::gates::may_ask, false, true},
    {Command::CrownPresenter, {keys::cmd(Key::P, keys::kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+P",
     keys::gates::may_crown, false, true},
    {Command::StandDown, {keys::cmd(Key::D, keys::kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+D", keys::gates::presents,
     false, true},
};

}  // namespace

void install(RoomsState& r, const Deps& deps, frame::Registry& slots) {
  slots.bind("rooms", deps.host.get());
  const Deps d = deps;
  using frame::Modality;
  slots.window("End of lesson", Modality::Modal, [&r] { return r.students && r.students->recap_prompt; },
               frame::Blocks::Frame);
  slots.window("Lesson recap", Modality::Modal, [&r] { return r.students && r.students->recap.has_value(); },
               frame::Blocks::Frame);
  slots.window("Student pass claim", Modality::Modal, [&r] { return r.students && r.students->claim.has_value(); });
  slots.window("Report", Modality::Modal, [&r] { return r.moderation && r.moderation->state.report.has_value(); });
  slots.window("Block", Modality::Modal,
               [&r] { return r.moderation && r.moderation->state.block_prompt.has_value(); });
  slots.window("Room", Modality::Modeless, [&r] { return r.share && r.share->open; });
  slots.keys(kKeys);
  const std::pair<const char*, PollStep> polls[] = {
      {"invitations", poll_invitations},
      {"recent rooms", poll_recent_rooms},
      {"room status", poll_room_status},
      {"room status arrivals", take_room_statuses},
  };
  for (const auto& [slot, poll] : polls)
    slots.fill(slot, [&r, d, poll = poll](sh::Frame& f) {
      asking(d, [&](commands::Commands& out) { poll(r, d->inputs(), out, f); });
    });
  // Join links the desktop or another start handed over go to the student controller, which turns
  // a room's link into a join at once and asks the service what a student's link names.
  slots.fill("join links", [&r, d](sh::Frame& f) {
    const std::vector<std::string> links = d->join_links();
    if (links.empty()) return;
    const LessonsInputs in = d->lessons();
    // Link by link, in the order queued: the window comes to the front for it, whatever window is
    // open in it, then the controller has it.
    for (const std::string& link : links) {
      f.focus_window();
      take_join_links(r, in, {link});
    }
  });
  // What the student controller's workers answered; most frames have none waiting, and the
  // lessons' records are gathered only for one.
  // Then what the controller has to say (a link that could not be resolved) becomes the board's
  // toast, taken out of it so that it is said once.
  slots.fill("student answers", [&r, d](sh::Frame& f) {
    const auto outcome = r.students->drain();
    if (outcome) {
      const LessonsInputs in = d->lessons();
      asking(d, [&](commands::Commands& out) { take_student_outcome(r, in, d->lesson_calls(), out, f, *outcome); });
    }
    if (auto notice = std::exchange(r.students->resolve_error, std::nullopt)) {
      asking(d, [&](commands::Commands& out) { out.push(Command::ShowToast, commands::Text{std::move(*notice)}); });
      f.request_repaint();
    }
  });
  slots.fill("room repaint pacing", [&r, d](sh::Frame& f) {
    asking(d, [&](commands::Commands& out) { pace_repaint(r, d->inputs(), out, f); });
  });
  slots.fill("presenter", [&r, d](sh::Frame& f) {
    asking(d, [&](commands::Commands& out) { follow_presenter(r, d->presenter_room(), out, f); });
  });
  slots.fill("roster", [&r, d](sh::Frame& f) {
    asking(d, [&](commands::Commands& out) { roster_step(r, d->lessons(), out, f); });
  });
  slots.fill("reports and blocks", [&r, d](sh::Frame& f) { moderation_step(r, d->account(), f); });

  for (Command c : {Command::RequestPresent, Command::CrownPresenter, Command::StandDown})
    slots.handle(c, [&r, d](const commands::Queued& q, sh::Frame&) { presenter_command(r, d, q.command); });
  // The window opens over a score or a room, never over the start page.
  slots.handle(Command::ShareRoom, [&r, d](const commands::Queued&, sh::Frame&) {
    const ShareWindowInputs in = d->share_inputs();
    if (in.on_dashboard) return;
    asking(d, [&](commands::Commands& out) { room_share::trigger_share_room(*r.share, in, out); });
  });

  slots.handle_at_once(Command::JoinRoom, [d](const commands::Queued& q) {
    if (const auto* text = std::get_if<commands::Text>(&q.payload); text) d->begin_join(text->text);
  });
  slots.handle_at_once(Command::StartJoin, [d](const commands::Queued& q) {
    if (const auto* text = std::get_if<commands::Text>(&q.payload); text) d->start_join(text->text);
  });
  slots.handle_at_once(Command::DropRoomIntent, [d](const commands::Queued&) {
    d->drop_room_intent();
  });
  slots.handle_at_once(Command::KeepPresenterView, [&r](const commands::Queued& q) {
    if (const auto* u = std::get_if<shared::room_messages::ViewportUpdate>(&q.payload))
      r.presenter.follow.presenter_view = *u;
  });
  // Asked for on every signed-in frame of the start page: the records are gathered only while the
  // roster has not been asked for yet.
  slots.handle_at_once(Command::LoadRoster, [&r, d](const commands::Queued&) {
    if (r.students && !r.students->roster.requested) load_roster_once(r, d->lessons());
  });
  slots.handle_at_once(Command::ForgetRoster, [&r](const commands::Queued&) { forget_roster(r); });
}

}  // namespace client::rooms_frame
