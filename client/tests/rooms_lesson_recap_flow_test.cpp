// The recap flow around the dialog: the close prompt, the dialog's first state, the practice link,
// the snapshot's private temporary folder, and submission through the controller.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "base/src/uuid.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"

namespace client::rooms::recap {
namespace {

namespace fs = std::filesystem;

// The room code equals the one in hosted_room, which is what lets the dialog pick this student.
RosterStudent anna() {
  RosterStudent s;
  s.id = 7;
  s.student_name = "Anna";
  s.slug = "anna-lee";
  s.join_url = "https://tessaline.app/join/anna-lee";
  s.room_code = "STUDIO01";
  return s;
}

RecapRoom hosted_room() {
  RecapRoom r;
  r.in_room = true;
  r.hosted = true;
  r.room_code = "STUDIO01";
  r.document_path = "/scores/moonlight_sonata-op27.pdf";
  r.signed_in = true;
  r.token = "tok";
  r.display_name = "Ms Ruiz";
  r.now_ms = 5000;
  // A version 7 UUID carries its creation time in milliseconds, so the ids date the pins at 1000
  // and 3000. The pins have no measure, and their page indexes 0 and 3 are shown as pages 1 and 4.
  r.pins = {{base::uuid_v7_at(1000), std::nullopt, 0}, {base::uuid_v7_at(3000), std::nullopt, 3}};
  return r;
}

TEST(RecapFlow, LessonActivityCountsTheMarksSinceTheLessonBegan) {
  // Without a start time nothing counts as lesson activity. With a start of 2, the mark made at 2
  // itself counts, so 2 and 3 give two.
  EXPECT_EQ(lesson_activity(std::nullopt, {1, 2, 3}), 0u);
  EXPECT_EQ(lesson_activity(2, {1, 2, 3}), 2u);
}

TEST(RecapFlow, TheDialogOpensWithTheLessonAndTheRoomsStudent) {
  StudentController c;
  c.network = false;
  c.lesson_started_ms = 2000;
  // This student stands first in the roster but belongs to another room, so choosing id 7 shows
  // that the room code decides and not the position.
  RosterStudent other = anna();
  other.id = 3;
  other.room_code = "ELSEWHERE";
  c.roster.students = std::vector<RosterStudent>{other, anna()};
  open_lesson_recap(c, hosted_room(), true, nullptr);
  ASSERT_TRUE(c.recap);
  const auto& m = *c.recap;
  EXPECT_EQ(m.student, 7);
  EXPECT_EQ(m.score_title, "Moonlight Sonata Op. 27");
  // The lesson began at 2000, so only the pin made at 3000 belongs to it; the whole-score summary
  // takes both.
  EXPECT_EQ(m.this_lesson_summary, "📌 1 audio phrasing pin added on page 4.");
  EXPECT_EQ(m.whole_score_summary, "📌 2 audio phrasing pins added on pages 1 & 4.");
  EXPECT_EQ(m.highlights, m.this_lesson_summary);
  EXPECT_FALSE(m.whole_score);
  EXPECT_TRUE(m.attach_pdf);
  // The replay window runs from the start of the lesson to the room's now_ms.
  EXPECT_EQ(recap_practice_url(c), "https://tessaline.app/join/anna-lee?from=2000&until=5000");

  // The highlights still equal the lesson summary, so the switch replaces them with the other one.
  // The link loses its window, because the whole score has no start.
  c.recap->set_whole_score(true);
  EXPECT_EQ(c.recap->highlights, m.whole_score_summary);
  EXPECT_EQ(recap_practice_url(c), "https://tessaline.app/join/anna-lee");
  // Once the text differs from the summary it belongs to the user, and switching the scope back
  // must not overwrite it.
  c.recap->highlights = "Edited";
  c.recap->set_whole_score(false);
  EXPECT_EQ(c.recap->highlights, "Edited");
  // A recap for the room links to the room code instead of the student's slug. The window is back
  // because the scope is the lesson again.
  c.recap->send_to_room = true;
  EXPECT_EQ(recap_practice_url(c), "https://tessaline.app/join/STUDIO01?from=2000&until=5000");

  auto text = recap_content(c, hosted_room()).format_plain_text();
  EXPECT_EQ(text,
            "Great rehearsal today! Here is what we covered on Moonlight Sonata Op. 27:\n\nEdited\n\n"
            "[Open Score in Tessaline to Practice: https://tessaline.app/join/STUDIO01?from=2000&until=5000]\n\n— Ms Ruiz");
  RecapRoom not_hosted = hosted_room();
  // A room that is joined but not hosted opens no dialog, so recap stays empty.
  not_hosted.hosted = false;
  StudentController d;
  open_lesson_recap(d, not_hosted, false, nullptr);
  EXPECT_FALSE(d.recap);
}

TEST(RecapFlow, TheSnapshotIsMadeInAPrivateFolderThatIsRemoved) {
  fs::path seen;
  unsigned mode = 0;
  // The folder's path and mode are noted while the writer runs, since the folder is gone once
  // recap_pdf_bytes returns.
  auto writer = [&](const fs::path& file) -> base::Result<void> {
    seen = file.parent_path();
    struct stat st {};
    ::stat(seen.c_str(), &st);
    // The mask drops the file type and leaves the permission bits; 0700 lets only the owner in.
    mode = st.st_mode & 0777;
    std::ofstream(file, std::ios::binary) << "%PDF-1.7 recap";
    return base::ok();
  };
  auto bytes = recap_pdf_bytes(true, writer);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "%PDF-1.7 recap");
  EXPECT_EQ(mode, 0700u);
  EXPECT_EQ(seen.filename().string().rfind("tessaline-recap-", 0), 0u);
  EXPECT_FALSE(fs::exists(seen));

  // A writer that fails after leaving half a file must not leave the folder behind, and its
  // message is passed on unchanged.
  auto failing = recap_pdf_bytes(true, [&](const fs::path& file) -> base::Result<void> {
    seen = file.parent_path();
    std::ofstream(file) << "half";
    return base::err("The export failed.");
  });
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error(), "The export failed.");
  EXPECT_FALSE(fs::exists(seen));
  // With no score the answer is kNoScore, even though a working writer is given.
  auto none = recap_pdf_bytes(false, writer);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), kNoScore);
}

TEST(RecapFlow, SubmittingChecksTheAccountTheAddressAndTheSnapshot) {
  StudentController c;
  // With the network off, the tests read the prepared request from pending_recap.
  c.network = false;
  c.roster.students = std::vector<RosterStudent>{anna()};
  open_lesson_recap(c, hosted_room(), false, nullptr);
  RecapRoom signed_out = hosted_room();
  signed_out.signed_in = false;
  // Each submission from here on gets past one more check: first the account, then the address,
  // then the snapshot.
  submit_lesson_recap(c, signed_out, true, nullptr, nullptr);
  EXPECT_EQ(c.recap->error, std::string(kSignInToEmail));
  // Empty, without an at sign, with a space inside, and with a no-break space inside: each is
  // refused with the same sentence.
  for (const char* bad : {"", "anna.example.com", "anna @example.com", "anna\xC2\xA0@example.com"}) {
    c.recap->recipient_email = bad;
    submit_lesson_recap(c, hosted_room(), true, nullptr, nullptr);
    EXPECT_EQ(c.recap->error, std::string(kEnterEmail)) << bad;
  }
  c.recap->recipient_email = "  anna@example.com ";
  // The spaces around the address are trimmed, so this attempt reaches the snapshot and fails
  // there for want of a score. No request is queued without the PDF it was meant to carry.
  submit_lesson_recap(c, hosted_room(), false, nullptr, nullptr);
  EXPECT_EQ(c.recap->error, "The PDF snapshot could not be made: There is no score to export.");
  EXPECT_FALSE(c.pending_recap);

  // The three bytes "PDF" encode to "UERG" with no padding. No lesson start was set here, so the
  // join link has no replay window.
  submit_lesson_recap(c, hosted_room(), true, [](const fs::path& f) -> base::Result<void> {
    std::ofstream(f, std::ios::binary) << "PDF";
    return base::ok();
  }, nullptr);
  ASSERT_TRUE(c.pending_recap);
  EXPECT_EQ(c.pending_recap->recipient_email, "anna@example.com");
  EXPECT_EQ(c.pending_recap->student_profile_id, 7);
  EXPECT_EQ(c.pending_recap->pdf_snapshot_base64, "UERG");
  EXPECT_EQ(c.pending_recap->score_title, "Moonlight Sonata Op. 27");
  EXPECT_EQ(c.pending_recap->join_url, "https://tessaline.app/join/anna-lee");
  EXPECT_TRUE(c.recap->sending);

  // Everyone in the room, without a snapshot: no student, no address, no PDF.
  c.recap->sending = false;
  // For the whole room the empty address passes, though it was refused above, and with the
  // attachment off the missing score and writer no longer matter.
  c.recap->send_to_room = true;
  c.recap->attach_pdf = false;
  c.recap->recipient_email = "";
  submit_lesson_recap(c, hosted_room(), false, nullptr, nullptr);
  EXPECT_EQ(c.pending_recap->student_profile_id, std::nullopt);
  EXPECT_EQ(c.pending_recap->recipient_email, "");
  EXPECT_FALSE(c.pending_recap->pdf_snapshot_base64);
}

TEST(RecapFlow, DialogActionsAndTheConfirmation) {
  StudentController c;
  c.network = false;
  open_lesson_recap(c, hosted_room(), true, nullptr);
  std::vector<std::string> toasts, copies;
  bool left = false;
  // The effects are given by position: show a toast, copy text, ask where to save, and leave. The
  // lambdas hold references to the locals above, so fx must not outlive them.
  RecapEffects fx{[&](std::string t) { toasts.push_back(t); }, [&](std::string t) { copies.push_back(t); },
                  [](std::string) -> std::optional<fs::path> { return std::nullopt; }, [&] { left = true; }};
  apply_action(c, hosted_room(), {RecapAction::Kind::CopyText}, true, nullptr, fx, nullptr);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(c.recap->notice, std::string(kCopied));
  // The roster is empty, so the link falls back to the room code.
  EXPECT_NE(copies[0].find("[Open Score in Tessaline to Practice: https://tessaline.app/join/STUDIO01]"), std::string::npos);
  apply_action(c, hosted_room(), {RecapAction::Kind::SelectStudent, 9}, true, nullptr, fx, nullptr);
  EXPECT_EQ(c.recap->student, 9);
  // While nothing has been sent the dialog goes on. Once sent holds an address, before_dialog
  // shows the toast, clears recap and returns false, so recap must not be read after that.
  EXPECT_TRUE(before_dialog(c, fx));
  c.recap->sent = "anna@example.com";
  EXPECT_FALSE(before_dialog(c, fx));
  EXPECT_EQ(toasts, std::vector<std::string>{"✔ Rehearsal recap sent to anna@example.com"});
  EXPECT_TRUE(left);
  EXPECT_FALSE(c.recap);
}

// The snapshot saved where the user chose says so; a file that cannot be written says the
// system's own reason.
TEST(RecapFlow, TheSnapshotSavedOrTheWritesOwnReasonIsSaid) {
  StudentController c;
  c.network = false;
  open_lesson_recap(c, hosted_room(), true, nullptr);
  const fs::path folder = fs::temp_directory_path() / ("tessaline-recap-save-" + base::uuid_v7_at(1));
  fs::create_directories(folder);
  // This writer returns ok even when its stream could not be opened, so the reason expected in the
  // second row has to come from the saving step itself.
  auto writer = [](const fs::path& file) -> base::Result<void> {
    std::ofstream(file, std::ios::binary) << "%PDF-1.7 recap";
    return base::ok();
  };
  const struct {
    const char* what;
    fs::path chosen;
    std::string notice;
  } rows[] = {
      {"a folder that is there", folder / "recap.pdf", std::string(kPdfSaved)},
      {"a folder that is not", folder / "gone" / "recap.pdf",
       "The PDF snapshot could not be saved: No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Only the effect that asks for a path is set, because an export uses none of the others here.
    // Both rows share one controller, and the dialog stays open after success and failure alike.
    RecapEffects fx{nullptr, nullptr, [&](std::string) -> std::optional<fs::path> { return row.chosen; }, nullptr};
    apply_action(c, hosted_room(), {RecapAction::Kind::ExportPdf}, true, writer, fx, nullptr);
    ASSERT_TRUE(c.recap);
    EXPECT_EQ(c.recap->notice, row.notice);
  }
  std::ifstream saved(folder / "recap.pdf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "%PDF-1.7 recap");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace client::rooms::recap
