// The roster window: its texts and filter, the window in the headless harness (QR toggle, resume,
// close), what the application does with its actions, and the QR code of a join link decoded by
// zbarimg.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/rooms/roster_window.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/tests/toolkit_support.hpp"
#include "tests/support/run_tool.hpp"

namespace client::rooms::roster_ui {
namespace {

// Tests the roster window in four steps of growing reach: its pure text and filter functions, the
// drawn window under clicks, the handling of the actions it returns, and the join link's QR code.
// The window test shares one state and layout between frames, and clicks use the positions of the
// latest frame. The action test needs no drawing, because actions are plain values passed to a
// controller with recording callbacks.
RosterStudent student(std::int64_t id, std::string name, std::string note, std::string code) {
  RosterStudent s;
  s.id = id;
  s.student_name = std::move(name);
  s.note = std::move(note);
  s.slug = fmt::format("s-{}", id);
  s.join_url = fmt::format("https://tessaline.app/join/s-{}", id);
  s.room_code = std::move(code);
  return s;
}

ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

TEST(RosterWindow, TextsAndFilter) {
  RosterStudent leo = student(1, "Léo", "Piano, Thursday", "STUDIO01");
  leo.last_score_title = "Gymnopédie";
  leo.lessons_count = 1;
  leo.audio_pins_count = 3;
  EXPECT_EQ(student_title(leo), "Léo (Piano, Thursday)");
  EXPECT_EQ(student_title(student(2, "Bo", "  ", "X")), "Bo");
  EXPECT_EQ(info_line(leo), "Gymnopédie · 1 lesson · 3 teacher voice notes");
  EXPECT_EQ(info_line(student(2, "Bo", "", "X")), "No lessons yet · 0 lessons · 0 teacher voice notes");
  // An empty query matches everyone; otherwise the query is trimmed, compared without regard to
  // case, accented letters included, and found in the name, note, last score title or room code.
  for (const char* q : {"", "  LÉO ", "thurs", "gymno", "studio"}) EXPECT_TRUE(matches_student_query(leo, q)) << q;
  EXPECT_FALSE(matches_student_query(leo, "violin"));
  std::vector<OwnedRoom> rooms{{"STUDIO01", "Wednesday Duo"}, {"OTHER001", std::nullopt}};
  // Nothing in the student's own fields contains "duo"; the match comes through the name of the
  // owned room with the same code. The next student's room has no name, so nothing matches.
  EXPECT_TRUE(student_matches(leo, "duo", rooms));
  EXPECT_FALSE(student_matches(student(3, "Cy", "", "OTHER001"), "duo", rooms));
  EXPECT_EQ(lesson_date(std::string("2026-12-17T09:05:00Z")), "2026-12-17");
  EXPECT_EQ(lesson_date(std::string("2026-12")), "");
  EXPECT_EQ(lesson_date(std::nullopt), "");
  EXPECT_EQ(lesson_date(std::string("2026-12-1\xC3\xA9")), "");  // byte ten is inside a character
  // The record holds the voice note count, 1, before the mark count, 4; the line prints them the
  // other way round.
  roster::LessonRecord l{1, "STUDIO01", "Minuet", 1, 4, std::nullopt, std::nullopt};
  EXPECT_EQ(lesson_line(l), "  Minuet  · 4 marks · 1 teacher voice note");
}

TEST(RosterWindow, QrToggleResumeAndClose) {
  theme::testing::Harness h;
  RosterState st;
  st.open = true;
  st.students = std::vector<RosterStudent>{student(1, "Leo", "", "STUDIO01"), student(2, "Mia", "", "STUDIO02")};
  // An open, half-filled form is set up so that closing can be seen to discard it.
  st.form.open = true;
  st.form.student_name = "half typed";
  RosterLayout layout;
  std::optional<RosterAction> act;
  auto body = [&] {
    auto a = roster_window(st, {}, &layout);
    // Empty results are skipped, so an action from one frame survives the frames drawn after it.
    if (a) act = a;
  };
  // A window sized to its content and centred settles up to three frames after its content
  // changes (it is placed by the size measured a frame before): the clicks go where it settled.
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) h.frame(body);
  };
  h.frame(body);
  settle();
  ASSERT_NE(toolkit_testing::current_window("roster_window"), nullptr);
  h.click(centre(layout.first_qr_toggle), body);
  EXPECT_EQ(st.qr_for, "https://tessaline.app/join/s-1");
  // Unfolding the code changes the window's height and so moves the button; without settling, the
  // second click could miss it.
  settle();
  h.click(centre(layout.first_qr_toggle), body);
  EXPECT_FALSE(st.qr_for);
  settle();
  h.click(centre(layout.first_resume), body);
  ASSERT_TRUE(act);
  EXPECT_EQ(std::get<JoinLesson>(*act).room_code, "STUDIO01");
  // Set again so that closing has an unfolded code to clear.
  st.qr_for = "https://tessaline.app/join/s-2";
  settle();
  h.click(centre(layout.close), body);
  EXPECT_FALSE(st.open);
  EXPECT_FALSE(st.form.open);
  EXPECT_EQ(st.form.student_name, "");
  EXPECT_FALSE(st.qr_for);
  ASSERT_TRUE(st.students);  // the list stays
}

TEST(RosterWindow, ActionsAsTheApplicationCarriesThemOut) {
  StudentController c;
  c.network = false;
  c.roster.open = true;
  c.roster.folder = StudentFolder{};
  std::vector<std::string> copied, joined;
  // Copying and joining go through these callbacks, so the test records them without a clipboard
  // or a room.
  RosterEffects fx{[&](std::string t) { copied.push_back(t); }, [&](std::string code) { joined.push_back(code); }};
  apply_roster_action(c, CopyLink{"https://tessaline.app/join/s-1"}, std::nullopt, fx, nullptr);
  EXPECT_EQ(copied, std::vector<std::string>{"https://tessaline.app/join/s-1"});
  EXPECT_EQ(c.roster.status, "Link copied.");
  c.roster.form = NewStudentForm{"", "", "", true};
  apply_roster_action(c, CreateStudent{}, std::nullopt, fx, nullptr);  // not signed in: dropped
  EXPECT_EQ(c.roster.status, "Link copied.");
  // With a token the request gets past the sign-in check and stops at the blank name, which sets
  // the message.
  apply_roster_action(c, CreateStudent{}, std::string("tok"), fx, nullptr);
  EXPECT_EQ(c.roster.status, std::string(kEnterStudentName));
  apply_roster_action(c, JoinLesson{"STUDIO01"}, std::nullopt, fx, nullptr);
  EXPECT_FALSE(c.roster.open);
  EXPECT_FALSE(c.roster.folder);
  EXPECT_EQ(joined, std::vector<std::string>{"STUDIO01"});
}

TEST(RosterWindow, TheJoinLinkQrDecodesWithZbarimg) {
  ASSERT_TRUE(test_support::require_tool("zbarimg"));
  const std::string url = "https://tessaline.app/join/anna-lee-4k2";
  auto m = join_link_qr(url);
  ASSERT_TRUE(m) << m.error();
  // The modules as the window lays them out: a quiet zone of four, then scaled up.
  const int scale = 6, quiet = 4;
  // A code 25 modules wide would give (25 + 8) * 6 = 198 pixels a side.
  const int side = (static_cast<int>(m->width) + 2 * quiet) * scale;
  std::string pgm = fmt::format("P5\n{} {}\n255\n", side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Pixel 23 gives 3 - 4 = -1, still in the quiet zone; pixel 24 gives 0, the first module.
      int mx = x / scale - quiet, my = y / scale - quiet;
      // The bounds are tested before the lookup, so quiet zone pixels never index the modules and
      // come out white.
      bool dark = mx >= 0 && my >= 0 && mx < static_cast<int>(m->width) && my < static_cast<int>(m->width) &&
                  m->modules[static_cast<std::size_t>(my) * m->width + static_cast<std::size_t>(mx)];
      pgm += static_cast<char>(dark ? 0 : 255);
    }
  // The process id keeps test processes running at once from sharing a file.
  auto file = std::filesystem::temp_directory_path() / fmt::format("roster-qr-{}.pgm", ::getpid());
  // The temporary stream closes at the end of this statement, so the image is fully written before
  // zbarimg opens it.
  std::ofstream(file, std::ios::binary) << pgm;
  auto r = test_support::run_tool({"zbarimg", "--raw", "-q", file.string()});
  // Removed before the checks, since a failing assertion would leave the test early.
  std::filesystem::remove(file);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, url + "\n");
}

}  // namespace
}  // namespace client::rooms::roster_ui
