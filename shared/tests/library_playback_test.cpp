/*
 * Checks which starter scores an instrument profile leads to, how a setlist becomes a list of
 * playable stops, and which catalogue fields a room score takes over. The tests build records and
 * manifests in memory, so the paths in them need not exist on disk. Setlist playback resolves
 * items against a manifest once, then keeps a current index that advance and retreat move.
 */
#include <gtest/gtest.h>

#include "base/src/json.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "shared/src/instrument_profile/profile.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/playback.hpp"

using namespace shared::library;
namespace ip = shared::instrument_profile;
using ip::Instrument;

namespace {

// The second tag carries the instrument name that the starter order is expected to match against
// the profile.
ScoreRecord sample(const std::string& id, const std::string& instrument) {
  auto r = ScoreRecord::new_(id, "/s/" + id + ".pdf", "");
  r.is_sample = true;
  r.tags = {"Sample", instrument};
  return r;
}

std::vector<std::string> ids(const std::vector<const ScoreRecord*>& v) {
  std::vector<std::string> out;
  for (const auto* s : v) out.push_back(s->id);
  return out;
}

}  // namespace

TEST(LibraryInstruments, ProfileRailsAndStarters) {
  EXPECT_EQ(ip::from_name("Piano"), Instrument::Piano);
  EXPECT_FALSE(ip::from_name("piano"));
  EXPECT_FALSE(ip::primary_toolbar({Instrument::Voice}));
  EXPECT_EQ(ip::primary_toolbar({Instrument::Guitar, Instrument::Voice}), Instrument::Guitar);
  EXPECT_EQ(ip::primary_toolbar({Instrument::Strings, Instrument::Piano}), Instrument::Piano);
  // Toggling twice adds and then removes the piano, which must leave the profile as it began.
  ip::InstrumentProfile p = {Instrument::Guitar};
  ip::toggle(p, Instrument::Piano);
  ip::toggle(p, Instrument::Piano);
  EXPECT_EQ(p, ip::InstrumentProfile{Instrument::Guitar});

  std::vector<ScoreRecord> scores = {sample("p", "Piano"), ScoreRecord::new_("mine1", "/a.pdf", ""),
                                     sample("g", "Guitar"), sample("s", "Strings"),
                                     ScoreRecord::new_("mine2", "/b.pdf", "")};
  // With a matching sample, the other samples drop out: g leads, p and s vanish, and the user's
  // own scores follow in their stored order.
  EXPECT_EQ(ids(ip::starter_order({Instrument::Guitar}, scores)), (std::vector<std::string>{"g", "mine1", "mine2"}));
  // No sample is tagged Voice, so the samples all appear, just as for an empty profile.
  EXPECT_EQ(ids(ip::starter_order({Instrument::Voice}, scores)),
            (std::vector<std::string>{"p", "g", "s", "mine1", "mine2"}));
  EXPECT_EQ(ids(ip::starter_order({}, scores)), (std::vector<std::string>{"p", "g", "s", "mine1", "mine2"}));

  // The settings form: names it does not know are dropped, repeats collapse.
  auto read = base::json::read<ip::InstrumentProfile>(R"(["Voice","Piano","Piano"])");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, (ip::InstrumentProfile{Instrument::Piano, Instrument::Voice}));
}

TEST(LibraryPlayback, StopsInSequenceOrderWithBookmarks) {
  auto m = UserLibraryManifest::new_("k");
  auto a = ScoreRecord::new_("a", "/a.pdf", "");
  a.title = "A";
  a.bookmarks.push_back(ScoreBookmark{"bm", "Movement II", 7, std::nullopt, 0});
  auto b = ScoreRecord::new_("b", "/b.pdf", "");
  b.title = "B";
  auto gone = ScoreRecord::new_("gone", "/g.pdf", "");
  gone.missing = true;
  m.scores = {a, b, gone};
  SetlistRecord s{"s", "Gig", std::nullopt, {}, 0, 0};
  // The last number is the sequence position, deliberately out of step with the list order: a (0),
  // Encore (1), gone (1), b (2), unknown (3). The missing score and the unknown id yield no stop,
  // which leaves three.
  s.items = {SetlistItem{"b", {}, {}, {}, 2}, SetlistItem{"a", std::string("bm"), {}, {}, 0},
             SetlistItem{"a", std::string("deleted"), std::string("Encore"), {}, 1}, SetlistItem{"gone", {}, {}, {}, 1},
             SetlistItem{"unknown", {}, {}, {}, 3}};
  auto p = SetlistPlayback::new_(s, m);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->stops.size(), 3u);
  EXPECT_EQ(p->stops[0], (SetlistStop{"Movement II", "/a.pdf", 7}));
  // The bookmark id matches nothing, so the stop falls back to page 0, while the item's own title
  // still wins over the score's.
  EXPECT_EQ(p->stops[1], (SetlistStop{"Encore", "/a.pdf", 0}));
  EXPECT_EQ(p->stops[2], (SetlistStop{"B", "/b.pdf", 0}));
  EXPECT_FALSE(p->retreat());
  EXPECT_EQ(p->advance()->title, "Encore");
  EXPECT_EQ(p->advance()->title, "B");
  EXPECT_FALSE(p->advance());
  // The refused advance leaves the index on the last stop.
  EXPECT_EQ(p->index, 2u);
  SetlistRecord dead{"d", "D", std::nullopt, {SetlistItem{"gone", {}, {}, {}, 0}}, 0, 0};
  EXPECT_FALSE(SetlistPlayback::new_(dead, m));
}

TEST(LibraryPlayback, RoomScoreFieldsByPathOrDigest) {
  auto m = UserLibraryManifest::new_("k");
  std::string content = "%PDF-1.4 copy";
  auto r = ScoreRecord::new_("a", "/lib/a.pdf", sha256_hex(std::string_view(content)));
  r.title = "Sonata";
  r.difficulty = 3;
  m.scores.push_back(r);
  auto plain = ScoreRecord::new_("b", "/lib/b.pdf", "");
  m.scores.push_back(plain);
  // The span only borrows the bytes, so content must outlive it.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  // No record has this path, so the match comes from the digest of the bytes.
  auto f = room_score_fields(m, "/elsewhere/copy.pdf", bytes);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title, "Sonata");
  EXPECT_EQ(f->sha256, r.sha256_hash);
  EXPECT_FALSE(room_score_fields(m, "/elsewhere/copy.pdf", std::nullopt));
  // A path match is enough without bytes; the record's empty hash comes back as no digest.
  EXPECT_FALSE(room_score_fields(m, "/lib/b.pdf", std::nullopt)->sha256);
}
