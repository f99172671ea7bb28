// The score library asks the other modules for what it cannot do itself as typed commands: its
// window is called over its own state with a record of what it reads, and what it queued is
// carried out as soon as the call returns, while the commands of the keys and the menus wait for
// the frame's commands step.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/src/file_bytes.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/tests/app_library_window_support.hpp"

namespace client::app::documents_test {
namespace {

namespace act = document_actions::action;
namespace da = document_actions;
using commands::Command;
using commands::Queued;

// The library's services made by hand: each call is lent a fresh session of its own, no file is
// picked, and nothing is carried out again later.
class BareCalls final : public library_window::LibraryCalls {
 public:
  void with_session(const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) const override {
    da::DocumentSession session;
    da::DocumentWorld world;
    call(session, world);
  }
  std::optional<fs::path> pick_open_path() const override { return std::nullopt; }
  void apply_library_action(const da::LibraryAction&) const override {}
  void pick_forscore_import() const override {}
  void request_library_export() const override {}
  void show_library_hub(library::LibraryCategory) const override {}
  void begin_library_import(const fs::path&) const override {}
  void begin_forscore_import(const fs::path&) const override {}
  void save_export(const std::string&, const std::string&, const std::string&,
                   std::span<const std::uint8_t>) const override {}
  void start_playback(std::optional<shared::library::SetlistPlayback>) const override {}
};

// What the library reads, made by hand: no document session is lent, nothing else is known.
library_window::LibraryInputs bare_inputs() {
  library_window::LibraryInputs in;
  in.headless = true;
  in.on_dashboard = true;
  in.calls = std::make_shared<BareCalls>();
  return in;
}

// The commands queued, by number, with the texts and files they carry, for a failure's message.
std::string names_of(const std::vector<Queued>& queued) {
  std::string out;
  for (const Queued& q : queued) {
    out += std::to_string(static_cast<int>(q.command));
    if (const auto* t = std::get_if<commands::Text>(&q.payload)) out += " \"" + t->text + "\"";
    if (const auto* o = std::get_if<commands::LibraryOpen>(&q.payload))
      out += " " + o->path.string() + (o->host_if_armed ? " host" : "") + (o->split ? " split" : "");
    out += "; ";
  }
  return out;
}

TEST_F(AppLibraryWindowTest, TheLibrarysActionsQueueTheCommandsOfTheModulesTheyNeed) {
  add_score("Prelude");
  const std::string prelude_id = id_of("Prelude");
  ASSERT_FALSE(prelude_id.empty());
  fs::path prelude;
  for (const auto& s : manifest().scores)
    if (s.id == prelude_id) prelude = s.file_path;
  api::RoomInfo info;
  info.title = "Thursday Choir";
  info.difficulty = 3;

  struct Row {
    const char* name;
    da::LibraryAction action;
    bool pick_armed;
    std::vector<Queued> queued;
  };
  const Row rows[] = {
      {"a room's Walk in joins it", act::WalkIntoRoom{"ROOM42"}, false, {{Command::JoinRoom, commands::Text{"ROOM42"}}}},
      {"the room search asks the account", act::SearchRooms{"jazz"}, false,
       {{Command::SearchRooms, commands::Text{"jazz"}}}},
      {"a room's info saved goes to the account", act::SaveRoomInfo{"ROOM42", info}, false,
       {{Command::SaveRoomInfo, commands::RoomInfoEdit{"ROOM42", info}}}},
      {"a member's face shows their activity", act::ShowPerson{"ann@example.com"}, false,
       {{Command::ApplyStartAction,
         commands::StartAnswer{start_page::act::ShowActivity{std::string("ann@example.com")}, false}}}},
      {"a score's card opens its file, hosted if the create-room prompt waits", act::OpenScore{prelude_id}, false,
       {{Command::OpenLibraryScore, commands::LibraryOpen{prelude, true, false}}}},
      {"a score split by instrument opens to be split", act::OpenAndSplit{prelude_id}, false,
       {{Command::OpenLibraryScore, commands::LibraryOpen{prelude, false, true}}}},
      {"giving up the pick disarms the prompt", act::CancelHostPick{}, true, {{Command::DisarmLibraryPick}}},
      {"giving up a pick nobody waits for asks nothing", act::CancelHostPick{}, false, {}},
      {"a setlist made asks nothing of the others", act::CreateSetlist{"Encore"}, false, {}},
  };
  for (const Row& row : rows) {
    library_window::LibraryInputs in = bare_inputs();
    in.library_pick_armed = row.pick_armed;
    commands::Commands out;
    library_window::carry_out(w(), in, out, row.action);
    EXPECT_EQ(out.queued, row.queued) << row.name << ": " << names_of(out.queued);
  }
}

TEST_F(AppLibraryWindowTest, WhatTheLibraryAskedIsCarriedOutAtOnceAndTheKeysWaitForTheirStep) {
  commands::Commands& queue = library_window_testing::queued_commands(*app);
  queue.queued.clear();
  queue.push(Command::NextPage);
  const std::size_t from = queue.queued.size();
  queue.push(Command::ShowToast, commands::Text{"Shelved for later."});
  queue.push(Command::ZoomIn);
  command_step::carry_out_asked(*app, from);
  EXPECT_TRUE(toasted("Shelved for later."));
  EXPECT_EQ(queue.queued, (std::vector<Queued>{{Command::NextPage}, {Command::ZoomIn}}))
      << "the commands before the call and the keys' commands stay for the commands step";
}

TEST_F(AppLibraryWindowTest, AScoreTheLibraryAsksToOpenOpensAndAMissingOneIsTold) {
  const fs::path prelude = add_score("Prelude");
  commands::Commands& queue = library_window_testing::queued_commands(*app);
  queue.queued.clear();
  queue.push(Command::OpenLibraryScore, commands::LibraryOpen{docs.path() / "Nowhere.pdf"});
  command_step::carry_out_asked(*app, 0);
  EXPECT_TRUE(queue.queued.empty());
  EXPECT_EQ(app->document_path(), std::nullopt);
  EXPECT_FALSE(library_window_testing::board_toasts(*app).empty()) << "the reason it did not open is told";

  queue.push(Command::OpenLibraryScore, commands::LibraryOpen{prelude});
  command_step::carry_out_asked(*app, 0);
  EXPECT_EQ(app->document_path(), std::optional<fs::path>(prelude));
}

// The File menu's export reaches the application's export prompt over the library's present
// scores; the hub asked for on a category puts the open score away and shows that category.
TEST_F(AppLibraryWindowTest, TheExportPromptAndTheHubAreTheApplicationsOwn) {
  recital_of_two();
  ASSERT_FALSE(w().runtime.export_prompt);
  choose(ui::chrome::MenuAction::ExportLibrary);
  EXPECT_EQ(w().runtime.export_prompt, std::optional<da::ExportPrompt>(da::ExportPrompt{2, 1, true}));
  w().runtime.export_prompt.reset();

  const fs::path prelude = manifest().scores.front().file_path;
  ASSERT_TRUE(app->open_file_path(prelude));
  ASSERT_EQ(app->document_path(), std::optional<fs::path>(prelude));
  ASSERT_TRUE(std::holds_alternative<mode::LocalDocument>(app->mode));
  app->show_library_hub(library::LibraryCategory::Setlists);
  EXPECT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode)) << "the score is put away for the hub at once";
  frames();
  EXPECT_EQ(w().runtime.ui.category, library::LibraryCategory::Setlists);
  EXPECT_EQ(w().runtime.ui.view, library::HubView::Library);
}

// The imports begun on a path, an export saved and a setlist played are the application's own
// operations; the library's actions reach them once the document session is handed back.
TEST_F(AppLibraryWindowTest, TheImportsTheSaveAndThePlaybackAreTheApplicationsOwn) {
  const std::string list = recital_of_two();
  const std::string prelude_id = id_of("Prelude");

  // An export saved where the run queued it, the bytes as given; with nowhere to save, nothing.
  const fs::path csv = docs.path() / "index.csv";
  app->library->runtime.preset_save_path = csv;
  const std::vector<std::uint8_t> bytes = {'t', 'i', 't', 'l', 'e', '\n'};
  app->save_export("index.csv", "forScore index", "csv", bytes);
  EXPECT_FALSE(app->library->runtime.preset_save_path) << "the preset save path was taken";
  EXPECT_EQ(base::read_file_bytes(csv), std::optional<std::vector<std::uint8_t>>(bytes));
  EXPECT_TRUE(toasted("Saved " + csv.string()));
  const std::size_t toasts = library_window_testing::board_toasts(*app).size();
  app->save_export("other.csv", "forScore index", "csv", bytes);
  EXPECT_EQ(library_window_testing::board_toasts(*app).size(), toasts);
  EXPECT_FALSE(fs::exists(docs.path() / "other.csv"));
  // A score's CSV index asked for by the library reaches the same save.
  const fs::path index = docs.path() / "prelude.csv";
  app->library->runtime.preset_save_path = index;
  app->apply_library_action(act::ExportScoreCsv{prelude_id});
  EXPECT_TRUE(fs::exists(index));
  EXPECT_TRUE(toasted("Saved " + index.string()));

  // No playable score: told so. A setlist's playback opens its first stop.
  app->start_playback(std::nullopt);
  EXPECT_TRUE(toasted("Nothing to play: the files in it are missing."));
  EXPECT_FALSE(w().runtime.playback);
  const shared::library::SetlistRecord* recital = nullptr;
  for (const auto& l : manifest().setlists)
    if (l.id == list) recital = &l;
  ASSERT_NE(recital, nullptr);
  auto playback = shared::library::SetlistPlayback::new_(*recital, manifest());
  ASSERT_TRUE(playback);
  const fs::path first = playback->stops.at(0).path;
  app->start_playback(playback);
  ASSERT_TRUE(w().runtime.playback);
  EXPECT_EQ(w().runtime.playback->index, 0u);
  EXPECT_EQ(app->document_path(), std::optional<fs::path>(first)) << "the first stop opened";
  app->close_to_dashboard();

  // The archive import begun on a path: its dialog, reading the archive; refused while another
  // one is being imported.
  namespace tp = library::tspak_phase;
  const fs::path archive = docs.path() / "Theirs.tspak";
  app->begin_library_import(archive);
  ASSERT_TRUE(w().runtime.tspak_import);
  EXPECT_EQ(w().runtime.tspak_import->path, archive);
  EXPECT_TRUE(std::holds_alternative<tp::Inspecting>(w().runtime.tspak_import->phase));
  w().runtime.tspak_import->phase = tp::Importing{};
  app->begin_library_import(docs.path() / "Other.tspak");
  EXPECT_TRUE(toasted("One library is still being imported. Try again when it has finished."));
  EXPECT_EQ(w().runtime.tspak_import->path, archive);
  w().runtime.tspak_import.reset();

  // The forScore import begun on a source: its dialog opens on it at once, storing into the
  // user's imports folder.
  const fs::path gig = docs.path() / "Gig.4ss";
  app->begin_forscore_import(gig);
  ASSERT_TRUE(w().runtime.forscore_import);
  EXPECT_EQ(w().runtime.forscore_import->source, gig);
  EXPECT_TRUE(std::holds_alternative<library::forscore_phase::Inspecting>(w().runtime.forscore_import->phase));
  EXPECT_EQ(w().runtime.forscore_import->imports_dir,
            library_calls::manager(*app)->storage().imports_dir(manifest().user_key));
}

// "Copy to Room" opens the score and, once it is the open document, opens the window that hosts
// it as a room, in the frame's step for the library's scores to host (after the library's polls,
// before its dialogs). A score that does not open is offered nothing, then or later: nothing is
// offered over the other score still open, nor when the score is opened later by other means.
TEST_F(AppLibraryWindowTest, AScoreCopiedToARoomOpensAndIsOfferedARoom) {
  recital_of_two();  // "Prelude" and "Fugue", of other contents
  const std::string id = id_of("Prelude");
  ASSERT_FALSE(id.empty());
  std::string fugue_id;
  fs::path prelude, fugue;
  for (const auto& s : manifest().scores) {
    (s.id == id ? prelude : fugue) = s.file_path;
    if (s.id != id) fugue_id = s.id;
  }
  ASSERT_FALSE(fugue_id.empty());
  ASSERT_FALSE(app->rooms->share->open);
  app->apply_library_action(act::CopyToRoom{id});
  EXPECT_EQ(w().runtime.room_setup_path, std::optional<fs::path>(prelude)) << "kept for the score that opened";
  EXPECT_TRUE(frames_until([&] { return app->rooms->share->open; })) << "the room's window opens over the score";
  EXPECT_EQ(app->document_path(), std::optional<fs::path>(prelude));
  EXPECT_FALSE(w().runtime.room_setup_path) << "offered once";
  app->rooms->share->open = false;
  frames();
  EXPECT_FALSE(app->rooms->share->open);

  // A score whose file went away does not open and the score open stays: nothing is offered
  // over the other score, and the request goes with the failed open.
  fs::remove(fugue);
  app->apply_library_action(act::CopyToRoom{fugue_id});
  frames(6);
  EXPECT_FALSE(app->rooms->share->open);
  EXPECT_EQ(app->document_path(), std::optional<fs::path>(prelude));
  EXPECT_FALSE(w().runtime.room_setup_path) << "withdrawn with the failed open";
  // Opened later by other means, it is not offered a room out of the blue.
  fs::copy_file(prelude, fugue);
  ASSERT_TRUE(app->open_file_path(fugue));
  frames(6);
  EXPECT_EQ(app->document_path(), std::optional<fs::path>(fugue));
  EXPECT_FALSE(app->rooms->share->open);

  // Asked again while it opens, it is offered its room in the first frame in which it is the
  // open document: by the step for the scores to host (after the library's polls, before its
  // dialogs).
  ASSERT_TRUE(app->open_file_path(prelude));
  frames();
  app->apply_library_action(act::CopyToRoom{fugue_id});
  EXPECT_EQ(w().runtime.room_setup_path, std::optional<fs::path>(fugue)) << "kept for the score that opens";
  bool after_polls = true, after_host_step = false, after_dialogs = false;
  for (int i = 0; i < 20 && !app->rooms->share->open; ++i)
    library_window_testing::run_frame_probing(
        h, *app,
        {{"library polls", [&] { after_polls = app->rooms->share->open; }},
         {"score to host", [&] { after_host_step = app->rooms->share->open; }},
         {"score library", [&] { after_dialogs = app->rooms->share->open; }}});
  EXPECT_EQ(app->document_path(), std::optional<fs::path>(fugue));
  EXPECT_FALSE(after_polls);
  EXPECT_TRUE(after_host_step) << "opened by the step for the scores to host";
  EXPECT_TRUE(after_dialogs);
  EXPECT_FALSE(w().runtime.room_setup_path) << "offered once";
}

}  // namespace
}  // namespace client::app::documents_test
