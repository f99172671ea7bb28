// The overlays' room part and their layers' step as the rest of the application calls them: each
// call gathers what the part reads of the application, calls it over the overlays' state, and
// carries out at once what it asked the other modules to do, so that it lands in the frame that
// asked.
#include "client/src/app/app.hpp"

#include "client/src/app/audio_echo.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/hands_free.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_layers.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_room.hpp"
#include "client/src/app/overlays_room_inputs.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::app::overlays {

namespace rm = shared::room_messages;

namespace {

// What the room part reads of the application now.
OverlaysRoomInputs room_inputs(PdfViewerApp& app) {
  OverlaysRoomInputs in;
  if (const mode::Room* r = app::room_of(app.mode)) in.room_code = r->code;
  in.me = app.local_participant_name();
  if (app.rooms) {
    const ::client::rooms::Presenter& p = app.rooms->presenter;
    in.follow_flag = p.follow.following;
    if (in.room_code) {
      const ::client::rooms::PresenterRoom room = rooms::presenter_room(app);
      if (room.in_room()) {
        in.presenter.active = p.active(room);
        in.presenter.presenting = p.actively_presenting(room);
        in.presenter.following = p.follow.following;
      }
    }
  }
  if (app.history) {
    in.blocked = &app.history->config.blocked_users;
    in.dark_rosewood = app.history->config.theme == theme::AppTheme::DarkRosewood;
  }
  if (app.board) {
    const BoardState& b = *app.board;
    in.board_frame = b.frame.has_value();
    in.viewport = b.canvas.viewport;
    in.current_page = b.canvas.current_page;
    in.page_count = b.pages.page_count();
    in.page_sizes = b.pages.sizes;
    in.crop = b.crop;
    in.view = b.view;
    in.drawn = &b.drawn;
  }
  if (app.document) in.zoom = app.document->zoom_factor;
  if (app.annotations) in.doc = app.annotations->doc.get();
  in.session = app.room.get();
  if (app.bars) in.viewfinder = &hands_free::of(app).viewfinder();
  in.repaint = app.repaint;
  return in;
}

// One call of the room part, then what it asked of the others.
template <class Call>
auto with_room(PdfViewerApp& app, Call&& call) {
  OverlaysState& o = state(app);
  const OverlaysRoomInputs in = room_inputs(app);
  commands::Commands& out = *app.commands;
  const std::size_t from = out.queued.size();
  if constexpr (std::is_void_v<decltype(call(o, in, out))>) {
    call(o, in, out);
    commands::carry_out_asked(app, from);
  } else {
    auto result = call(o, in, out);
    commands::carry_out_asked(app, from);
    return result;
  }
}

// What the layers' step reads of the application now; the comments shown only for the step's
// part before the magic pen, which alone reads them.
OverlaysLayersInputs layers_inputs(PdfViewerApp& app, bool comments) {
  OverlaysLayersInputs in;
  in.room = room_inputs(app);
  if (comments && in.room.doc) in.shown = rooms::shown_comments(app);
  in.tool = parts::tool_in_hand(app);
  if (app.board) {
    if (app.board->tools) in.popup = app.board->tools->page.pins.popup;
    if (app.board->part_plan) in.part_layout = &app.board->part_plan->layout;
    in.scroll_requested = app.board->canvas.scroll_request.has_value();
  }
  if (in.room.doc) {
    in.viewer.user = audio_echo::user(app);
    in.viewer.role = audio_echo::role(app);
  }
  if (app.ticks) {
    in.score_map = &app.ticks->score_map;
    in.full_score_shown = ticks::full_score_shown(app);
  }
  return in;
}

OverlaysLayersCalls layers_calls(PdfViewerApp& app) {
  OverlaysLayersCalls calls;
  calls.commit_chord_editor = [&app] { commit_chord_editor(app); };
  calls.open_window = [&app](const model::CommentData& c, theme::Vec2 at) { parts::show_window(app, c, at); };
  calls.bar_fix_layers = [&app](canvas::overlays::PageLayers& l) { modals::bar_fix_layers(app, l); };
  return calls;
}

// The room's messages of the overlays: other boards' viewports and the presenter's flashes.
bool take_message(PdfViewerApp& app, const rm::MessagePayload& m) {
  if (const auto* u = std::get_if<rm::ViewportUpdate>(&m)) {
    with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out) {
      room::take_viewport(o, in, out, *u);
    });
    return true;
  }
  if (const auto* fl = std::get_if<rm::PresenterFlash>(&m)) {
    with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&) {
      room::take_flash(o, in, *fl);
    });
    return true;
  }
  return false;
}

}  // namespace

void prepare(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  if (!layers::before_pen(o, layers_inputs(app, true))) return;
  // The magic pen's frame may lend a tool or close an input: what follows reads the application
  // as the pen left it.
  parts::pen_frame(app, f);
  const std::size_t from = app.commands->queued.size();
  layers::after_pen(o, layers_inputs(app, false), layers_calls(app), *app.commands, f);
  commands::carry_out_asked(app, from);
}

void clock(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  OverlaysState& o = state(app);
  if (!o.takes_messages) {
    app.room->feature_messages.push_back([&app](const rm::MessagePayload& m) { return take_message(app, m); });
    o.takes_messages = true;
  }
  with_room(app, [&](OverlaysState& s, const OverlaysRoomInputs& in, commands::Commands&) { room::clock(s, in, f); });
}

void report_viewport(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&) {
    room::report_viewport(o, in, f);
  });
}

void arrivals(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out) {
    room::arrivals(o, in, out, f);
  });
}

void note_user_zoom_change(PdfViewerApp& app, platform::shell::Instant now) {
  with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out) {
    room::note_user_zoom_change(o, in, out, now);
  });
}

bool write_viewer_zoom_span(PdfViewerApp& app) {
  return with_room(app, [](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&) {
    return room::write_viewer_zoom_span(o, in);
  });
}

ZoomBadgeFacts zoom_badge_facts(PdfViewerApp& app) {
  return with_room(app, [](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&) {
    return room::zoom_badge_facts(o, in);
  });
}

void match_presenter_zoom(PdfViewerApp& app, float span) {
  with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out) {
    room::match_presenter_zoom(o, in, out, span);
  });
}

float viewfinder_pad(PdfViewerApp& app) {
  return with_room(app, [](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&) {
    return room::viewfinder_pad(o, in);
  });
}

}  // namespace client::app::overlays
