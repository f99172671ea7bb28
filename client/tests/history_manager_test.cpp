/*
 * Drives HistoryManager against real files in temporary folders: loading, saving, setting an
 * unreadable file aside, and the methods that change the record. Those methods edit config in
 * memory, and the tests read history.json back to see that the change was saved as well. Where
 * recency matters, the manager's clock is replaced by a variable that the test moves on by hand,
 * so sorting and dropping of old entries can be foretold.
 */
#include <gtest/gtest.h>

#include "base/src/atomic_file.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/history/history.hpp"
#include "client/tests/history_test_support.hpp"

namespace client::history {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::spit;
using testing::TempDir;

// The clock is read through the pointer at each call, so a test changes the time by assigning to
// its variable. That variable must outlive the manager. The clock is put in after the load, which
// therefore does not see it.
HistoryManager fresh(const TempDir& dir, std::uint64_t* clock) {
  HistoryManager m = HistoryManager::at(dir / "history.json");
  m.now_secs = [clock] { return *clock; };
  return m;
}

TEST(HistoryManager, SaveWritesTheWholeRecordAndReadsBack) {
  TempDir dir;
  HistoryManager m = HistoryManager::at(dir / "history.json");
  EXPECT_EQ(m.load_outcome(), LoadOutcome::Missing);
  m.config.username = "ana";
  m.config.show_tip_bar = false;
  ASSERT_TRUE(m.try_save());
  const std::string text = slurp(dir / "history.json");
  // The file must be exactly the writer's text, with nothing added around it.
  EXPECT_EQ(text, write_history_json(m.config));
  EXPECT_NE(text.back(), '\n');
  HistoryManager again = HistoryManager::at(dir / "history.json");
  EXPECT_EQ(again.load_outcome(), LoadOutcome::Loaded);
  EXPECT_EQ(again.config, m.config);
  // Nothing but the file itself is left in the folder: the temporary file was renamed.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// A file written by an older build that still holds keys this one does not know ("send_crash_reports",
// a switch that is gone) reads as any other, and the next save writes only the keys of the record.
TEST(HistoryManager, AnOlderFileWithAKeyNoLongerKnownReadsAndTheSaveDropsIt) {
  TempDir dir;
  HistoryConfig written;
  written.username = "ana";
  std::string text = write_history_json(written);
  ASSERT_EQ(text.back(), '}');
  // The text ends in a newline and a brace, so size() - 2 is the place of that newline. The comma
  // lands right after the last value, and the old newline and brace then close the object.
  text.insert(text.size() - 2, ",\n  \"send_crash_reports\": true");
  spit(dir / "history.json", text);
  HistoryManager m = HistoryManager::at(dir / "history.json");
  EXPECT_EQ(m.load_outcome(), LoadOutcome::Loaded);
  EXPECT_EQ(m.config.username, "ana");
  // The unknown key leaves no trace in the record, which equals the one the text was made from.
  EXPECT_EQ(m.config, written);
  ASSERT_TRUE(m.try_save());
  EXPECT_EQ(slurp(dir / "history.json"), write_history_json(written));
  EXPECT_EQ(slurp(dir / "history.json").find("send_crash_reports"), std::string::npos);
}

// While a hold is on, a manager's saves only tell the hold, another manager's saves and the
// reporting save still write, and an inner hold gives the outer one back when it ends.
// Every save is in the file when it returns, in the frame of the change, however many come one
// after another (a slider dragged saves on each frame); only the flush to disk is left to the
// worker, and waiting for it changes nothing in the file. A copy of the manager saves the same way.
TEST(HistoryManager, EverySaveIsInTheFileWhenItReturns) {
  TempDir dir;
  const fs::path file = dir / "history.json";
  // Reads the file anew each time, so it shows what the save left on disk and not what the manager
  // holds in memory.
  auto stored_size = [&] { return read_history_json(slurp(file))->last_zorv_size; };
  HistoryManager m = HistoryManager::at(file);
  for (int i = 0; i < 60; ++i) {
    m.config.last_zorv_size = 10.0f + float(i);
    m.save();
    // There is no flush inside the loop, so a save that only queued its text for later could fail
    // here.
    ASSERT_FLOAT_EQ(stored_size(), 10.0f + float(i)) << "save " << i;
  }
  ASSERT_TRUE(m.flush_saves());
  EXPECT_FLOAT_EQ(stored_size(), 69.0f);
  // The copy has its own record but the same file. The last save wins as a whole: the copy writes
  // 2, then the first manager writes 77 without having seen the 2.
  HistoryManager copy = m;
  copy.config.last_zorv_size = 2;
  copy.save();
  EXPECT_FLOAT_EQ(stored_size(), 2.0f);
  m.config.last_zorv_size = 77;
  m.save();
  EXPECT_FLOAT_EQ(stored_size(), 77.0f);
  EXPECT_TRUE(copy.flush_saves());
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(HistoryManager, AFailedWriteIsReportedByTheReportingSave) {
  TempDir dir;
  HistoryManager m = HistoryManager::at(dir / "missing-folder" / "history.json");
  m.save();  // dropped without a word
  // The save does not create the folder it misses.
  EXPECT_FALSE(fs::exists(dir / "missing-folder"));
  EXPECT_FALSE(m.try_save());
  fs::create_directories(dir / "missing-folder");
  // The same manager succeeds once the folder exists, so an earlier failure does not stop later
  // saves.
  EXPECT_TRUE(m.try_save());
  EXPECT_TRUE(m.flush_saves());
  EXPECT_TRUE(fs::exists(dir / "missing-folder" / "history.json"));
}

TEST(HistoryManager, UnreadableFileIsLeftAtLoadAndSetAsideByTheFirstSave) {
  // Three ways to be unreadable: text that is not JSON, valid JSON without the items list, and a
  // byte that is not valid UTF-8.
  const std::string broken[] = {"{not json", R"({"username": "ana"})", "{\"username\": \"\xff\", \"items\": []}"};
  for (const auto& text : broken) {
    TempDir dir;
    spit(dir / "history.json", text);
    HistoryManager m = HistoryManager::at(dir / "history.json");
    EXPECT_EQ(m.load_outcome(), LoadOutcome::Unreadable);
    EXPECT_EQ(m.config, HistoryConfig{});
    // Loading touches nothing: the file is where it was, as it was, and nothing sits beside it.
    EXPECT_EQ(slurp(dir / "history.json"), text);
    EXPECT_FALSE(m.set_aside_path().has_value());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
    HistoryManager copy = m;  // a copy's first save finds it already moved
    // The first save moves the old text to a new name before it writes, so the user's data
    // survives although the record in memory holds only defaults.
    m.save();
    ASSERT_TRUE(m.set_aside_path().has_value());
    EXPECT_EQ(slurp(*m.set_aside_path()), text);
    EXPECT_EQ(m.set_aside_path()->parent_path(), dir.path());
    EXPECT_NE(m.set_aside_path()->filename().string().find("history.json.unreadable-"), std::string::npos);
    auto saved = read_history_json(slurp(dir / "history.json"));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, HistoryConfig{});
    // The copy also remembers an unreadable load. It must not move the file again, since
    // history.json now holds the good record that the first manager wrote.
    copy.save();
    m.save();
    EXPECT_TRUE(m.flush_saves());
    EXPECT_EQ(slurp(*m.set_aside_path()), text);  // later saves do not touch the old text
    // Two entries: the new history.json and the single file set aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2);
  }
}

TEST(HistoryManager, SetAsideNamesNeverCollide) {
  TempDir dir;
  spit(dir / "history.json.unreadable-5", "old");
  // The name for 5 is taken, so a counter starting at 2 is appended; 6 is free and needs none.
  EXPECT_EQ(base::unreadable_name(dir / "history.json", 5).filename(), "history.json.unreadable-5-2");
  EXPECT_EQ(base::unreadable_name(dir / "history.json", 6).filename(), "history.json.unreadable-6");
}

TEST(HistoryManager, HostedRoomMigrationRunsOnceAndSaves) {
  TempDir dir;
  // The file has no hosted_migrated key, which marks the migration as still to do. A room becomes
  // hosted when its owner equals the username exactly; the other three entries are a document, an
  // owner in other letter case and a room without an owner.
  spit(dir / "history.json", R"({"username": "ana", "items": [
    {"id": "ROOM01", "item_type": "RemoteRoom", "last_accessed": 3, "tags": [], "owner": "ana"},
    {"id": "/a.pdf", "item_type": "LocalPdf", "last_accessed": 2, "tags": [], "owner": "ana"},
    {"id": "ROOM02", "item_type": "RemoteRoom", "last_accessed": 1, "tags": [], "owner": "Ana"},
    {"id": "ROOM03", "item_type": "RemoteRoom", "last_accessed": 1, "tags": []}]})");
  HistoryManager m = HistoryManager::at(dir / "history.json");
  ASSERT_EQ(m.config.items.size(), 4u);
  EXPECT_TRUE(m.config.items[0].hosted);
  EXPECT_FALSE(m.config.items[1].hosted);
  EXPECT_FALSE(m.config.items[2].hosted);  // owner differs in letter case
  EXPECT_FALSE(m.config.items[3].hosted);
  EXPECT_TRUE(m.config.hosted_migrated);
  // The test never calls save, so the flag and the hosted room found in the file were written by
  // the load itself. With the flag stored, the next load has no migration to run.
  auto on_disk = read_history_json(slurp(dir / "history.json"));
  ASSERT_TRUE(on_disk) << on_disk.error();
  EXPECT_TRUE(on_disk->hosted_migrated);
  EXPECT_TRUE(on_disk->items[0].hosted);
}

TEST(HistoryManager, TrackingTable) {
  TempDir dir;
  std::uint64_t now = 100;
  HistoryManager m = fresh(dir, &now);
  m.track_item_with_name("/a.pdf", ItemType::LocalPdf, 1.5f, std::nullopt, std::nullopt);
  now = 101;
  // Tracking a known item again refreshes its time and leaves alone what is passed as nullopt.
  m.track_item_with_name("/a.pdf", ItemType::LocalPdf, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(m.config.items.size(), 1u);
  EXPECT_EQ(m.config.items[0].last_accessed, 101u);
  EXPECT_EQ(m.config.items[0].zoom_factor, std::optional<float>(1.5f));  // kept
  // An entry is identified by its id together with its kind, so this adds a room beside the
  // document.
  m.track_item_with_name("/a.pdf", ItemType::RemoteRoom, std::nullopt, std::nullopt, std::string("R"));
  EXPECT_EQ(m.config.items.size(), 2u);  // same text, other kind
  // Equal seconds: the new room entry stays behind the document.
  ASSERT_EQ(m.config.items[1].item_type, ItemType::RemoteRoom);
  m.config.items[1].archived = true;
  now = 102;
  // Opening an archived room brings it back: the flag is cleared, and the newer time 102 puts it
  // ahead of the document at 101.
  m.track_item_with_name("/a.pdf", ItemType::RemoteRoom, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(m.config.items[0].item_type, ItemType::RemoteRoom);
  EXPECT_FALSE(m.config.items[0].archived);
  EXPECT_EQ(m.config.items[0].name, std::optional<std::string>("R"));  // kept
  // The file follows every change.
  auto disk = read_history_json(slurp(dir / "history.json"));
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->items, m.config.items);
}

TEST(HistoryManager, TrackingKeepsTenDocumentsAndTenUnhostedRooms) {
  TempDir dir;
  std::uint64_t now = 1000;
  HistoryManager m = fresh(dir, &now);
  for (int i = 0; i < 12; ++i) {
    // Twelve rooms with the oldest time of all. If hosted rooms counted towards the limit of ten,
    // they would be the first to go.
    HistoryItem hosted{.id = fmt::format("H{}", i), .item_type = ItemType::RemoteRoom, .last_accessed = 1};
    hosted.hosted = true;
    m.config.items.push_back(hosted);
  }
  for (int i = 0; i < 10; ++i)
    m.config.items.push_back(HistoryItem{.id = fmt::format("R{}", i),
                                         .item_type = ItemType::RemoteRoom,
                                         .last_accessed = static_cast<std::uint64_t>(10 + i)});
  for (int i = 0; i < 10; ++i)
    m.config.items.push_back(
        HistoryItem{.id = "/d" + std::to_string(i) + ".pdf", .last_accessed = static_cast<std::uint64_t>(10 + i)});
  // This makes eleven documents, so the one with the lowest time, /d0.pdf at 10, is dropped. The
  // next call does the same to R0 among the rooms that are not hosted.
  m.track_item_with_name("/new.pdf", ItemType::LocalPdf, std::nullopt, std::nullopt, std::nullopt);
  m.track_item_with_name("RNEW", ItemType::RemoteRoom, std::nullopt, std::nullopt, std::nullopt);
  std::size_t docs = 0, rooms = 0, hosted = 0;
  for (const auto& i : m.config.items) {
    if (i.item_type == ItemType::LocalPdf)
      ++docs;
    else if (i.hosted)
      ++hosted;
    else
      ++rooms;
    EXPECT_NE(i.id, "/d0.pdf");  // the least recently used document went
    EXPECT_NE(i.id, "R0");
  }
  EXPECT_EQ(docs, 10u);
  EXPECT_EQ(rooms, 10u);
  EXPECT_EQ(hosted, 12u);
  EXPECT_EQ(m.config.items[0].id, "/new.pdf");  // equal seconds: the later one stays behind
  EXPECT_EQ(m.config.items[1].id, "RNEW");
}

TEST(HistoryManager, RemoteRooms) {
  TempDir dir;
  std::uint64_t now = 50;
  HistoryManager m = fresh(dir, &now);
  // The document at 5 seconds will sort between the two remote rooms, whose times become 9 and 1.
  m.config.items = {HistoryItem{.id = "/a.pdf", .last_accessed = 5}, HistoryItem{.id = "ROOM01",
                                                                                 .item_type = ItemType::RemoteRoom,
                                                                                 .last_accessed = 4,
                                                                                 .tags = {"t"},
                                                                                 .zoom_factor = 1.5f,
                                                                                 .owner = "x"}};
  // Milliseconds are cut to whole seconds, so 9999 gives 9. The empty joined_as and the blank name
  // become an absent owner and an absent name.
  RemoteRecentRoom r1{.room_code = "ROOM01", .joined_as = "", .room_name = "   ", .last_joined_ms = 9999};
  RemoteRecentRoom r2{.room_code = "ROOM02", .joined_as = "bo", .room_name = "Lesson", .last_joined_ms = 1999};
  m.materialise_remote_rooms({r1, r2});
  ASSERT_EQ(m.config.items.size(), 3u);
  EXPECT_EQ(m.config.items[0].id, "ROOM01");
  // The remote data replaces the entry's tags, owner and name, but the zoom, which a remote room
  // does not carry, is kept from the local entry.
  EXPECT_EQ(m.config.items[0].zoom_factor, std::optional<float>(1.5f));
  EXPECT_TRUE(m.config.items[0].tags.empty());
  EXPECT_FALSE(m.config.items[0].owner.has_value());
  EXPECT_FALSE(m.config.items[0].name.has_value());
  EXPECT_EQ(m.config.items[1].id, "/a.pdf");
  EXPECT_EQ(m.config.items[2].last_accessed, 1u);
  EXPECT_EQ(m.config.items[2].owner, std::optional<std::string>("bo"));

  // A negative time stops at 0; converted straight to unsigned it would become a huge number and
  // sort as the newest.
  EXPECT_EQ(RemoteRecentRoom{.last_joined_ms = -5}.to_item().last_accessed, 0u);
  // Seconds times 1000 would overflow here, so the result stops at the largest signed value.
  auto back =
      RemoteRecentRoom::from_item(HistoryItem{.id = "C", .last_accessed = std::numeric_limits<std::uint64_t>::max()});
  EXPECT_EQ(back.joined_as, "");
  EXPECT_EQ(back.last_joined_ms, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(m.remote_rooms().size(), 2u);

  // Returns true when the remembered rooms may stay: no account was stored yet, or the name
  // matches regardless of letter case. The spelling given last is the one stored.
  EXPECT_TRUE(m.adopt_rooms_for("Ana"));  // no account yet
  EXPECT_TRUE(m.adopt_rooms_for("ANA"));
  EXPECT_EQ(m.config.rooms_account, std::optional<std::string>("ANA"));
  EXPECT_EQ(m.config.items.size(), 3u);
  // Another account drops both rooms, as they belong to the earlier one, and keeps the document,
  // which is tied to no account.
  EXPECT_FALSE(m.adopt_rooms_for("bo"));
  ASSERT_EQ(m.config.items.size(), 1u);
  EXPECT_EQ(m.config.items[0].id, "/a.pdf");
  m.materialise_remote_rooms({r2});
  // Forgetting removes the rooms and the stored account name together; again the document stays.
  m.forget_account_rooms();
  EXPECT_EQ(m.config.items.size(), 1u);
  EXPECT_FALSE(m.config.rooms_account.has_value());
  m.materialise_remote_rooms({});
  EXPECT_EQ(m.config.items.size(), 1u);
  // The id matches but the kind does not, so nothing is removed.
  m.remove_item("/a.pdf", ItemType::RemoteRoom);
  EXPECT_EQ(m.config.items.size(), 1u);
  m.remove_item("/a.pdf", ItemType::LocalPdf);
  EXPECT_TRUE(m.config.items.empty());
}

TEST(HistoryManager, RememberedStyles) {
  TempDir dir;
  std::uint64_t now = 1;
  HistoryManager m = fresh(dir, &now);
  // Both texts are trimmed. A fraction is kept if it is one of the known signs and otherwise
  // emptied, so "1/2" spelled out is lost. The prefix becomes "B" for a b in either case and "C"
  // for the other inputs here.
  const struct {
    std::string fraction, prefix, want_fraction, want_prefix;
  } barre[] = {{" \u00bd ", " b ", "\u00bd", "B"}, {"1/2", "x", "", "C"}, {"\u2154", "", "\u2154", "C"}};
  for (const auto& b : barre) {
    m.update_barre_style({1, 2, 3, 4}, 9.0f, b.fraction, b.prefix);
    EXPECT_EQ(m.config.last_barre_fraction, b.want_fraction);
    EXPECT_EQ(m.config.last_barre_prefix, b.want_prefix);
  }
  const float inf = std::numeric_limits<float>::infinity();
  // Zero, negative, infinite and NaN sizes fall back to 20, while a small positive size such as
  // 0.5 is kept as it is.
  for (float s : {0.0f, -3.0f, inf, std::nanf("")}) {
    m.update_chord_arming({}, shared::chord_symbol::NotationStyle::Symbolic, {0, 0, 0, 255}, s);
    EXPECT_EQ(m.config.last_chord_size, 20.0f);
  }
  m.update_chord_arming({}, shared::chord_symbol::NotationStyle::Symbolic, {0, 0, 0, 255}, 0.5f);
  EXPECT_EQ(m.config.last_chord_size, 0.5f);
  // The letter is trimmed and raised to upper case, and texts other than H or S give an empty
  // articulation. The long s, U+017F, has S as its Unicode upper case, so it is accepted too.
  for (auto [in, want] : {std::pair{" h ", "H"}, {"HP", ""}, {"x", ""}, {"", ""}, {"s", "S"}, {"\u017F", "S"}}) {
    m.update_ligado_style({}, 1, 1, in);
    EXPECT_EQ(m.config.last_ligado_articulation, want);
  }
  // Size and fret count are pulled to the nearest limit: 10 becomes 24 and 200 becomes 160; 3
  // frets become 4 and 7 become 5.
  m.update_fretboard_style({}, 3, {"E", "A"}, 10.0f);
  EXPECT_EQ(m.config.last_fretboard_size, 24.0f);
  EXPECT_EQ(m.config.last_fretboard_frets, 4);
  m.update_fretboard_style({}, 7, {}, 200.0f);
  EXPECT_EQ(m.config.last_fretboard_size, 160.0f);
  EXPECT_EQ(m.config.last_fretboard_frets, 5);
  EXPECT_TRUE(m.config.last_fretboard_tuning.empty());

  using shared::notation_stamp::NotationSymbol;
  // The stored list is read leniently: "Nope" and the empty entry are skipped, and lower-case
  // names are recognised. Fermata is already in the list, so pushing it moves it to the front
  // instead of adding it twice.
  m.config.notation_recent = "accent,Nope,,fermata";
  m.push_notation_recent(NotationSymbol::Fermata);
  EXPECT_EQ(m.config.notation_recent, "Fermata,Accent");
  const NotationSymbol more[] = {NotationSymbol::Trill, NotationSymbol::Turn,  NotationSymbol::Coda,
                                 NotationSymbol::Segno, NotationSymbol::Sharp, NotationSymbol::Flat,
                                 NotationSymbol::Loco};
  // Seven more symbols on top of two would make nine. The list holds eight with the newest first,
  // so Accent falls off the end.
  for (auto s : more) m.push_notation_recent(s);
  EXPECT_EQ(m.config.notation_recent, "Loco,Flat,Sharp,Segno,Coda,Turn,Trill,Fermata");
  EXPECT_EQ(slurp(dir / "history.json"), write_history_json(m.config));
}

TEST(HistoryManager, NamesAndCodesAreTrimmedOfUnicodeWhiteSpace) {
  // No-break, ideographic, en and line-separator spaces are white space as much as ASCII blanks.
  const char* blanks[] = {"\u00a0", "\u3000\u2002", "\u2028 \t", "\u202f\u205f"};
  // These characters take several bytes in UTF-8, so trimming byte by byte with an ASCII test
  // would leave them in place.
  for (const char* b : blanks) {
    TempDir dir;
    std::uint64_t now = 10;
    HistoryManager m = fresh(dir, &now);
    m.config.username = "Ana";
    // A room code of nothing but white space is empty once trimmed, and no comments are stored for
    // it.
    m.cache_room_comments(b, {model::CommentData{.id = "c"}});
    EXPECT_TRUE(m.config.room_comments_cache.empty()) << b;
    m.cache_room_comments(std::string(b) + "ROOM" + b, {model::CommentData{.id = "c"}});
    EXPECT_EQ(m.config.room_comments_cache.count("ROOM"), 1u) << b;
    m.record_user_interaction(b, "ROOM");
    EXPECT_TRUE(m.config.connected_users.empty()) << b;
    // The user is "Ana"; after trimming, "ana" matches regardless of letter case, and meeting
    // oneself is not recorded.
    m.record_user_interaction(std::string(b) + "ana" + b, "ROOM");  // the user, trimmed
    EXPECT_TRUE(m.config.connected_users.empty()) << b;
    m.record_user_interaction(std::string(b) + "bo" + b, "ROOM");
    ASSERT_EQ(m.config.connected_users.size(), 1u) << b;
    EXPECT_EQ(m.config.connected_users[0].username, "bo");
    const RemoteRecentRoom blank_name{.room_code = "R", .room_name = std::string(b) + b};
    EXPECT_FALSE(blank_name.to_item().name.has_value()) << b;
    // The name is kept untrimmed when it holds more than white space.
    const RemoteRecentRoom named{.room_code = "R", .room_name = std::string(b) + "x"};
    EXPECT_EQ(named.to_item().name, std::optional<std::string>(std::string(b) + "x"));
  }
}

TEST(HistoryManager, RoomMemory) {
  TempDir dir;
  std::uint64_t now = 10;
  HistoryManager m = fresh(dir, &now);
  m.config.username = "Ana";
  m.cache_room_comments("   ", {model::CommentData{.id = "c"}});
  EXPECT_TRUE(m.config.room_comments_cache.empty());
  EXPECT_FALSE(fs::exists(dir / "history.json"));  // nothing saved
  m.cache_room_comments(" ROOM ", {model::CommentData{.id = "c"}});
  EXPECT_EQ(m.config.room_comments_cache.at("ROOM").size(), 1u);

  m.record_user_interaction(" ana ", "ROOM");
  EXPECT_TRUE(m.config.connected_users.empty());
  m.record_user_interaction(" bo ", "ROOM1");
  now = 11;
  // People and room codes are both matched without regard to letter case, and the first spelling
  // stays. "BO" refreshes the time of "bo", "room1" adds nothing beside ROOM1, and only ROOM2 is
  // new.
  m.record_user_interaction("BO", "room1");
  m.record_user_interaction("bo", "ROOM2");
  ASSERT_EQ(m.config.connected_users.size(), 1u);
  EXPECT_EQ(m.config.connected_users[0].username, "bo");
  EXPECT_EQ(m.config.connected_users[0].last_connected, 11u);
  EXPECT_EQ(m.config.connected_users[0].shared_rooms, (std::vector<std::string>{"ROOM1", "ROOM2"}));
  // Twenty people at times 20 to 39 join bo, last met at 11. That makes 21 against a limit of 20,
  // so bo, the one met longest ago, is dropped. The empty room code adds no shared room.
  for (int i = 0; i < 20; ++i) {
    now = 20 + i;
    m.record_user_interaction(fmt::format("p{}", i), "");
  }
  EXPECT_EQ(m.config.connected_users.size(), 20u);
  EXPECT_EQ(m.config.connected_users.front().username, "p19");
  EXPECT_TRUE(m.config.connected_users.front().shared_rooms.empty());
  for (const auto& u : m.config.connected_users) EXPECT_NE(u.username, "bo");

  m.config.items = {HistoryItem{.id = "ROOMX", .item_type = ItemType::RemoteRoom}, HistoryItem{.id = "/b.pdf"}};
  // The blank colour is kept for documents only; the call for a room changes nothing.
  m.mark_blank_origin("ROOMX", {1, 2, 3});
  EXPECT_FALSE(m.config.items[0].blank_color.has_value());
  m.mark_blank_origin("/b.pdf", {1, 2, 3});
  EXPECT_EQ(m.config.items[1].blank_color, std::optional<Rgb>(Rgb{1, 2, 3}));
}

TEST(HistoryManager, EveryMeetingRewritesTheFile) {
  TempDir dir;
  std::uint64_t now = 10;
  HistoryManager m = fresh(dir, &now);
  m.record_user_interaction("bo", "ROOM1");
  ASSERT_TRUE(fs::exists(dir / "history.json"));
  for (int i = 0; i < 5; ++i) {
    // The file is removed before each meeting, so finding it afterwards proves that this very call
    // wrote it, although only the time has changed.
    fs::remove(dir / "history.json");
    now = 11 + i;
    m.record_user_interaction("bo", "ROOM1");  // the same person in the same room, later
    ASSERT_TRUE(fs::exists(dir / "history.json")) << "meeting " << i;
    const auto back = read_history_json(slurp(dir / "history.json"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->connected_users.size(), 1u);
    EXPECT_EQ(back->connected_users[0].last_connected, now) << "the fresher time is in the file";
  }
  fs::remove(dir / "history.json");
  // A blank name returns before the save, so the removed file does not come back.
  m.record_user_interaction("  ", "ROOM2");
  EXPECT_FALSE(fs::exists(dir / "history.json")) << "no name: nothing saved";
}
}  // namespace
}  // namespace client::history
