// What belongs to one room goes when the room code changes, whichever road changed it: going
// straight to another room and leaving for the dashboard each clear it in the first frame that
// finds the new code, and frames in the same room never do. Driven through the real application
// object in its headless window, a row per piece of the room's state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/services.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/instrument_steps/audition_room.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

using rooms_start_support::BlankScore;
using rooms_start_support::Window;

// The window with the frames it ran counted: the next frame's clock (seconds since the first
// frame) is what the timed pieces are stamped with, so that none of them runs out on its own.
struct Room {
  Window w;
  int ran = 0;
  void frames(int n) {
    w.frames(n);
    ran += n;
  }
  double next_frame_time() const { return ran * (1.0 / 60.0); }
  // Opens the score, then joins room ROOMAAAA01 over it, two frames after each.
  bool open_and_join(const std::filesystem::path& pdf) {
    if (!w.open(pdf)) return false;
    frames(2);
    w.app->start_join("ROOMAAAA01");
    frames(2);
    return true;
  }
};

instrument_frame::PassageAudition* audition(PdfViewerApp& app) {
  if (!app.board->tools) return nullptr;
  return app.board->tools->instruments->audition_passage.get();
}

struct Piece {
  const char* name;
  std::function<void(Room&)> fill;
  std::function<bool(PdfViewerApp&)> filled;
  // The end of the connection drops it too (a connection of the same room made again waits for
  // its own first state), so only the frame's clearing is checked after a road.
  bool connection_drops_it = false;
};

const Piece kPieces[] = {
    {"the presenter's framing followed",
     [](Room& r) {
       r.w.app->overlays->room_view.presenter_frame = client::canvas::overlays::viewport_share::PresenterFrame{"ben", 3};
       r.w.app->overlays->room_view.followed_page = 3;
     },
     [](PdfViewerApp& a) { return a.overlays->room_view.presenter_frame.has_value(); }},
    {"who was present",
     [](Room& r) { r.w.app->presence->participant_last_seen["ben"] = r.w.h.now(); },
     [](PdfViewerApp& a) { return a.presence->participant_last_seen.count("ben") == 1; }},
    {"the roster the chrome keeps",
     [](Room& r) { r.w.app->chrome->roster.apply({"ben", "me"}); },
     [](PdfViewerApp& a) { return !a.chrome->roster.members.empty(); }},
    {"the members' page layouts",
     [](Room& r) { r.w.app->board->page_view.room_page_layouts.record("ben", canvas::PageLayout{false, false, false, false}); },
     [](PdfViewerApp& a) { return a.board->page_view.room_page_layouts.layout_of("ben").has_value(); }},
    {"the room key's pulse",
     [](Room& r) { r.w.app->chrome->room_pulse_start = r.next_frame_time(); },
     [](PdfViewerApp& a) { return a.chrome->room_pulse_start.has_value(); }},
    {"the participant toast",
     [](Room& r) { r.w.app->chrome->participant = ui::chrome::ParticipantToast{"Ben joined", {}, r.next_frame_time()}; },
     [](PdfViewerApp& a) { return a.chrome->participant.has_value(); }},
    {"the marks' arrival flash",
     [](Room& r) {
       canvas::overlays::ArrivalIntake intake;
       intake.visible_pages = {0};
       ASSERT_TRUE(canvas::overlays::ingest_markup_arrival(r.w.app->room->arrival_flash, intake, "ben", 0, "Text", 0.5f,
                                                           0.5f, 1000));
     },
     [](PdfViewerApp& a) { return !a.room->arrival_flash.is_idle(1100); }},
    {"the room's invitations",
     [](Room& r) { r.w.app->rooms->share->room_invitations = {api::SentInvite{7, "ben", "pending"}}; },
     [](PdfViewerApp& a) { return !a.rooms->share->room_invitations.empty(); }},
    {"the other participants' cursors",
     [](Room& r) {
       r.w.app->overlays->room_view.cursors["ben"] =
           canvas::overlays::viewport_share::CursorEntry{0, theme::Vec2{0.5f, 0.5f}, 0};
     },
     [](PdfViewerApp& a) { return a.overlays->room_view.cursors.count("ben") == 1; }},
    {"the viewfinder's animation",
     [](Room& r) {
       // The board last moved a moment ago: the box is bright and fading. The board at rest
       // keeps it so; it follows the board's position in every frame either way.
       auto& v = hands_free::of(*r.w.app).viewfinder();
       v.moved_at = r.next_frame_time();
       v.peak = v.brightness = 0.8f;
     },
     [](PdfViewerApp& a) { return hands_free::of(a).viewfinder().moved_at.has_value(); }},
    {"the wait for the deferred marks",
     [](Room& r) {
       r.w.app->room->link->awaiting_deferred_markups = true;
       r.w.app->room->link->markups_finished_at = r.next_frame_time();
     },
     [](PdfViewerApp& a) { return a.room->link->awaiting_deferred_markups || a.room->link->markups_finished_at; },
     /*connection_drops_it=*/true},
    {"the room's audition",
     [](Room& r) {
       instrument_frame::PassageAudition* p = audition(*r.w.app);
       ASSERT_NE(p, nullptr);
       p->remote.emplace();
       p->remote->sender = "ben";
       // The host's state it follows runs: the frames keep it while the room stays.
       auto state = std::make_shared<shared::audition_room::RoomAuditionState>();
       state->running = true;
       p->remote->state = state;
       p->tracker.peer_muted = true;
       p->audience = shared::audition_room::AuditionAudience::Room;
     },
     [](PdfViewerApp& a) {
       const instrument_frame::PassageAudition* p = audition(a);
       return p && (p->remote || p->tracker.peer_muted ||
                    p->audience != shared::audition_room::AuditionAudience::JustMe);
     }},
};

TEST(AppRoomChange, EachPieceOfTheRoomGoesInTheFrameThatFindsTheCodeChanged) {
  const BlankScore score("room change");
  for (const Piece& piece : kPieces) {
    SCOPED_TRACE(piece.name);
    Room r;
    ASSERT_TRUE(r.open_and_join(score.pdf));
    PdfViewerApp& app = *r.w.app;

    // Staying in the room keeps it.
    piece.fill(r);
    ASSERT_TRUE(piece.filled(app));
    r.frames(1);
    EXPECT_TRUE(piece.filled(app)) << "cleared while the room stayed the same";

    // Straight to another room: the road leaves it, the next frame clears it.
    app.start_join("ROOMBBBB02");
    ASSERT_EQ(r.w.room_code(), "ROOMBBBB02");
    if (!piece.connection_drops_it) {
      EXPECT_TRUE(piece.filled(app)) << "cleared by the join itself";
    }
    r.frames(1);
    EXPECT_FALSE(piece.filled(app)) << "kept into the second room";

    // In the second room it is kept again, then leaving for the dashboard clears it.
    piece.fill(r);
    r.frames(1);
    EXPECT_TRUE(piece.filled(app)) << "cleared while the second room stayed the same";
    app.leave_room();
    ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app.mode));
    if (!piece.connection_drops_it) {
      EXPECT_TRUE(piece.filled(app)) << "cleared by leaving itself";
    }
    r.frames(1);
    EXPECT_FALSE(piece.filled(app)) << "kept after the room was left";
  }
}

// The host's audition as played here, in the frames' ticks: a tapped note alone shows for its hold
// and goes with it; an audition whose player has played to its end goes; a paused one, and one
// whose player could not start while the host's state runs, stay. While either the note or the
// audition is there the tick asks a repaint each frame, and once more in the frame it goes.
TEST(AppRoomChange, TheHostsAuditionGoesWhenItEndsAndATapAloneWithItsNote) {
  namespace ar = shared::audition_room;
  const BlankScore score("remote audition");
  enum class Kind { TapAlone, Playing, Paused, NoPlayer };
  struct Case {
    const char* name;
    Kind kind;
    bool kept;  // after its note's hold and its player's end
  };
  const Case cases[] = {{"a tap alone", Kind::TapAlone, false},
                        {"a passage played to its end", Kind::Playing, false},
                        {"a paused passage", Kind::Paused, true},
                        {"a passage whose player did not start", Kind::NoPlayer, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room r;
    ASSERT_TRUE(r.open_and_join(score.pdf));
    PdfViewerApp& app = *r.w.app;
    instrument_frame::PassageAudition* a = audition(app);
    ASSERT_NE(a, nullptr);
    // The application's clock, moved on by the test past the note's hold.
    auto later = std::make_shared<platform::shell::Clock::duration>(0);
    app.services.clock = [later] { return platform::shell::Clock::now() + *later; };
    const auto deps = instrument_calls::deps(app);
    if (c.kind == Kind::TapAlone) {
      ar::RoomAuditionNoteTap tap;
      tap.sender = "ben";
      tap.midi = 64;
      tap.pitch_name = "E4";
      tap.waypoint_x = tap.waypoint_y = 0.5f;
      instrument_steps::audition_room::receive_remote_note_tap(deps, tap);
    } else {
      auto state = std::make_shared<ar::RoomAuditionState>();
      state->sender = "ben";
      state->running = true;
      state->is_paused = c.kind == Kind::Paused;
      state->bpm = 120;
      state->notes = {shared::score_audio::ScoreNote{}};
      shared::audition::DialKeyframe k;
      k.end_secs = 5.0f;
      k.x = k.y = k.y_top = k.y_bottom = 0.5f;
      state->keyframes = {k};
      instrument_steps::audition_room::receive_remote_audition_state(deps, state);
      ASSERT_TRUE(a->remote && a->remote->player) << "the synthetic player starts";
      if (c.kind == Kind::NoPlayer) a->remote->player.reset();
    }
    ASSERT_TRUE(a->remote.has_value());
    r.frames(3);
    EXPECT_TRUE(a->remote.has_value()) << "gone before its time";
    EXPECT_EQ(a->tap.has_value(), c.kind == Kind::TapAlone);
    EXPECT_TRUE(instrument_audition::room_audition_players(app)) << "a repaint while it is there";

    // The note's hold passes; a playing passage is taken to its end.
    *later += std::chrono::milliseconds(1300);
    r.frames(1);
    if (c.kind == Kind::Playing) {
      // Once its sound is made (on the player's own thread) it is taken past its end.
      EXPECT_TRUE(test_support::eventually([&] {
        if (a->remote && a->remote->player) a->remote->player->seek_secs(5.1f);
        r.frames(1);
        return !a->remote;
      }));
    }
    EXPECT_FALSE(a->tap.has_value()) << "the note's name outlives its hold";
    EXPECT_EQ(a->remote.has_value(), c.kept);
    if (c.kept) EXPECT_TRUE(instrument_audition::room_audition_players(app)) << "a repaint every frame it stays";
    else EXPECT_FALSE(instrument_audition::room_audition_players(app)) << "no repaint once it is gone";
  }
}

// In a room with Ben seen present in it.
PdfViewerApp& in_a_room_with_ben(Room& r) {
  r.w.app->start_join("ROOMAAAA01");
  r.frames(2);
  r.w.app->presence->participant_last_seen["ben"] = r.w.h.now();
  return *r.w.app;
}

// A picture being converted takes the window and ends its frames early: a room left meanwhile is
// still noticed in the next frame, not once the picture is there.
TEST(AppRoomChange, ARoomLeftWhileAPictureConvertsIsClearedInTheNextFrame) {
  Room r;
  PdfViewerApp& app = in_a_room_with_ben(r);
  app.documents->picture.converting = true;
  r.frames(1);
  ASSERT_EQ(app.presence->participant_last_seen.count("ben"), 1u) << "cleared in the same room";
  app.leave_room();
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app.mode));
  app.presence->participant_last_seen["ben"] = r.w.h.now();
  r.frames(1);
  EXPECT_TRUE(app.documents->picture.converting);
  EXPECT_EQ(app.presence->participant_last_seen.count("ben"), 0u) << "kept while the picture converted";
  app.documents->picture.converting = false;
}

// Joining the same room again is no change of room: what it showed stays.
TEST(AppRoomChange, JoiningTheSameRoomAgainKeepsWhatItShowed) {
  Room r;
  PdfViewerApp& app = in_a_room_with_ben(r);
  app.chrome->roster.apply({"ben"});
  app.start_join("ROOMAAAA01");
  r.frames(2);
  EXPECT_EQ(app.presence->participant_last_seen.count("ben"), 1u);
  EXPECT_FALSE(app.chrome->roster.members.empty());
}

}  // namespace
}  // namespace client::app
