#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/canvas/paint/small_painters.hpp"
#include "client/src/model/stamps.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::canvas::overlays {
namespace {

paint::PagePlacement placement(std::uint16_t page, Rect r, float scale) {
  paint::PagePlacement p;
  p.page_index = page;
  p.page_rect = r;
  p.visible = r;
  p.scale = scale;
  return p;
}

template <class S>
std::vector<S> all(const theme::Shapes& shapes) {
  std::vector<S> out;
  for (const auto& s : shapes)
    if (const S* x = std::get_if<S>(&s)) out.push_back(*x);
  return out;
}

TEST(CanvasOverlaysComments, BadgeColoursBySignAndOpenState) {
  struct Case {
    std::optional<std::uint8_t> kind;
    std::uint32_t fill, open_fill, ink;
  };
  const Case cases[] = {
      {std::nullopt, 0xF8C028, 0xFFD037, 0xAF7812}, {0, 0xF8C028, 0xFFD037, 0xAF7812},
      {1, 0xD2A05C, 0xDBB37C, 0x8C6A3D},            {2, 0xF5A523, 0xF7B74F, 0xA36E17},
      {3, 0xCD2D2D, 0xD75757, 0x881E1E},            {4, 0x302C28, 0x595653, 0x201D1A},
      {5, 0xEDE4D6, 0xF0E9DE, 0x9E988E},            {9, 0xEDE4D6, 0xF0E9DE, 0x9E988E},
  };
  const auto hex = [](std::uint32_t v) { return theme::rgb(v >> 16, (v >> 8) & 0xFF, v & 0xFF); };
  for (const Case& c : cases) {
    const auto closed = comment_badge_colors(c.kind, false), open = comment_badge_colors(c.kind, true);
    EXPECT_EQ(closed.fill, hex(c.fill)) << int(c.kind.value_or(0));
    EXPECT_EQ(open.fill, hex(c.open_fill)) << int(c.kind.value_or(0));
    // One ink a sign, open or closed.
    EXPECT_EQ(closed.ink, hex(c.ink)) << int(c.kind.value_or(0));
    EXPECT_EQ(open.ink, hex(c.ink)) << int(c.kind.value_or(0));
  }
}

TEST(CanvasOverlaysComments, RushHaloFollowsTheStrongerRush) {
  const std::vector<Rush> rushes = {{"c1", 10.0}, {"c1", 10.3}, {"c2", 10.1}};
  const auto pulse = [](double t) {
    if (t < 0 || t >= 1.2) return 0.0;
    const double v = t / 1.2;
    return std::abs(std::sin(3 * 3.14159265358979 * v)) * (1 - v);
  };
  for (double now = 10.0; now < 11.7; now += 0.05) {
    const double want = std::max(pulse(now - 10.0), pulse(now - 10.3));
    EXPECT_NEAR(rush_strength(rushes, "c1", now), want, 1e-5) << now;
  }
  EXPECT_EQ(rush_strength(rushes, "c1", 11.6), 0);
  EXPECT_EQ(rush_strength(rushes, "c3", 10.2), 0);
}

TEST(CanvasOverlaysComments, BadgeShapesAtEveryZoom) {
  theme::Shapes plain, open_private;
  paint_comment_badge(plain, {{100, 100}, std::nullopt, false, false, false, 0});
  paint_comment_badge(open_private, {{100, 100}, 3, true, false, true, 0});
  const auto rects = all<theme::RectShape>(plain);
  ASSERT_GE(rects.size(), 3u);
  EXPECT_EQ(rects[1].rect, (Rect{{86, 89}, {114, 111}}));  // 28 × 22 whatever the page scale
  EXPECT_EQ(rects[1].fill, theme::rgb(0xF8, 0xC0, 0x28));
  EXPECT_EQ(all<theme::LineShape>(plain).size(), 5u);  // two tail edges and three text lines
  const auto r2 = all<theme::RectShape>(open_private);
  const auto ring = std::find_if(r2.begin(), r2.end(), [](const theme::RectShape& r) {
    return r.stroke.color == theme::rgb(0x46, 0xA0, 0xF5);
  });
  ASSERT_NE(ring, r2.end());
  EXPECT_EQ(ring->rect, (Rect{{83.5f, 86.5f}, {116.5f, 113.5f}}));
  EXPECT_TRUE(std::any_of(r2.begin(), r2.end(), [](const theme::RectShape& r) {
    return r.fill == theme::rgb(0xD7, 0x57, 0x57);
  }));
  // The lock sits at the badge's top-right corner.
  theme::Shapes lock;
  page_paint::paint_private_lock(lock, {114, 89});
  ASSERT_FALSE(lock.empty());
  EXPECT_EQ(open_private.back(), lock.back());
}

std::string date_reference(std::int64_t seconds) {
  const std::string cmd = "LC_ALL=C date -u -d @" + std::to_string(seconds) + " +'%H:%M %b %d' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "(no date)";
  char buf[64] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  std::string s(buf, n);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// The comment times against GNU date in the C locale and in UTC, milliseconds rounding down: the
// same in every zone the machine may be set to (TZ, which date would read too without -u).
TEST(CanvasOverlaysComments, TimesMatchDate) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  const std::int64_t cases[] = {0, 999, 1'709'164'800'123, 1'703'980'799'999, -1, -86'400'001, 4'102'444'800'000,
                                1'000'000'000'000, 1'720'000'000'000, std::numeric_limits<std::int64_t>::max()};
  for (const char* zone : {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    for (std::int64_t ms : cases) {
      const std::int64_t s = ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1;
      EXPECT_EQ(comment_time_text(ms), date_reference(s)) << zone << " " << ms;
    }
  }
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST(CanvasOverlaysPins, PlaceReadWithoutTheRecordingAgreesWithTheRecord) {
  model::AudioData pin{"pin-1", "ana", 7, {0.5f, 0.25f}, std::vector<std::uint8_t>(3000, 9)};
  const auto bytes = base::encode_record(pin);
  const auto place = read_pin_place(bytes);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->id, pin.id);
  EXPECT_EQ(place->author, pin.author);
  EXPECT_EQ(place->page, pin.page_index);
  EXPECT_EQ(place->pos, (std::array<float, 2>{pin.pos[0], pin.pos[1]}));
  for (std::size_t cut : {std::size_t(0), std::size_t(17), std::size_t(30), bytes.size() - 1})
    EXPECT_FALSE(read_pin_place(std::span<const std::uint8_t>(bytes.data(), cut))) << cut;
  // An entry counts as a pin exactly when its bytes read as an audio note: a text that is not
  // UTF-8 fails both readers.
  auto with_byte = [&](std::size_t at, std::uint8_t b) {
    std::vector<std::uint8_t> v = bytes;
    v[at] = b;
    return v;
  };
  const std::size_t id_at = 8, author_at = 8 + pin.id.size() + 8;
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"whole", bytes}, {"id not UTF-8", with_byte(id_at, 0xFF)}, {"author not UTF-8", with_byte(author_at + 1, 0xC3)}};
  for (const auto& [name, b] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_pin_place(b).has_value(), base::decode_lenient<model::AudioData>(b).has_value());
  }
  EXPECT_FALSE(read_pin_place(cases[1].second));
  EXPECT_FALSE(read_pin_place(cases[2].second));
}

bool shows_all(std::string_view, std::string_view) { return true; }

std::vector<std::string> keys(const std::vector<PinOnPage>& pins) {
  std::vector<std::string> out;
  for (const PinOnPage& p : pins) out.push_back(p.place.key);
  return out;
}

// A page's pins are read in that page's painting, through its transaction: a pin written since
// shows at once; pins of other pages, pins the view hides and entries that are no whole pin do not.
TEST(CanvasOverlaysPins, APagesPinsAreReadInItsPainting) {
  platform::crdt::Doc doc;
  auto m = doc.get_or_insert_map("audios_map");
  {
    auto txn = doc.transact_mut();
    m.insert(*txn, "a", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"a", "ana", 0, {0.1f, 0.2f}, {1}})));
    m.insert(*txn, "hidden", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"hidden", "eve", 0, {}, {}})));
    m.insert(*txn, "cut", platform::crdt::Value::bytes(std::vector<std::uint8_t>{4, 0, 0}));
    m.insert(*txn, "number", platform::crdt::Value(7));
  }
  const auto shows = [](std::string_view, std::string_view author) { return author != "eve"; };
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn);
    EXPECT_EQ(keys(pins_on_page(doc, *txn, 0, {}, shows)), std::vector<std::string>{"a"});
  }
  {
    auto txn = doc.transact_mut();
    m.insert(*txn, "b", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"b", "ben", 1, {0.5f, 0.5f}, {}})));
  }
  auto txn = doc.transact();
  ASSERT_TRUE(txn);
  EXPECT_EQ(keys(pins_on_page(doc, *txn, 0, {}, shows)), std::vector<std::string>{"a"});
  const auto second = pins_on_page(doc, *txn, 1, {}, shows);
  ASSERT_EQ(keys(second), std::vector<std::string>{"b"});
  EXPECT_EQ(second[0].place.author, "ben");
  EXPECT_EQ(second[0].place.pos, (std::array<float, 2>{0.5f, 0.5f}));
}

TEST(CanvasOverlaysPins, PinsKeepTheMapsOrder) {
  platform::crdt::Doc doc;
  auto m = doc.get_or_insert_map("audios_map");
  {
    auto txn = doc.transact_mut();
    for (const char* id : {"d", "a", "f", "c", "b", "e", "h", "g"})
      m.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(model::AudioData{id, "ana", 0, {}, {}})));
  }
  auto txn = doc.transact();
  ASSERT_TRUE(txn);
  std::vector<std::string> in_map;
  m.for_each(*txn, [&](std::string_view key, const platform::crdt::Value&) { in_map.emplace_back(key); });
  ASSERT_FALSE(std::is_sorted(in_map.begin(), in_map.end())) << "the map's order is not the ids' order";
  EXPECT_EQ(keys(pins_on_page(doc, *txn, 0, {}, shows_all)), in_map);
}

// The takes on the pins: counted by the pin each leads with, and marked new for the viewer they
// wait for (the host, or the pin's author, until a note says reviewed), read anew for each viewer.
TEST(CanvasOverlaysPins, TakesAreCountedAndTheNewOnesMarkedForTheViewer) {
  namespace echo = shared::audio_echo;
  platform::crdt::Doc doc;
  auto pins = doc.get_or_insert_map("audios_map");
  auto takes = doc.get_or_insert_map("audio_takes_map");
  auto notes = doc.get_or_insert_map("audio_take_notes_map");
  {
    auto txn = doc.transact_mut();
    pins.insert(*txn, "a", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"a", "ana", 0, {}, {1}})));
    pins.insert(*txn, "b", platform::crdt::Value::bytes(base::encode_record(model::AudioData{"b", "ben", 0, {}, {1}})));
    auto take = [&](const char* id, const char* pin, const char* author) {
      takes.insert(*txn, id, platform::crdt::Value::bytes(echo::EchoTake{pin, author, 2.0f, {5, 5}}.encode()));
    };
    take("t1", "a", "cy");
    take("t2", "a", "dee");
    take("t3", "b", "ana");
    take("t4", "gone", "cy");  // a take whose pin was never seen
    // A take of "b" cut short after its pin's id: counted, never waiting for review.
    const auto whole = echo::EchoTake{"b", "cy", 2.0f, {5, 5}}.encode();
    takes.insert(*txn, "t6", platform::crdt::Value::bytes(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 12)));
    takes.insert(*txn, "t5", platform::crdt::Value::bytes(std::vector<std::uint8_t>{1, 2}));  // unreadable: skipped
    notes.insert(*txn, "t1", platform::crdt::Value::bytes(echo::TakeNote{true, std::nullopt}.encode()));
    notes.insert(*txn, "t2", platform::crdt::Value::bytes(echo::TakeNote{false, "again"}.encode()));
    notes.insert(*txn, "t3", platform::crdt::Value::bytes(echo::TakeNote{true, std::nullopt}.encode()));
  }
  struct Case {
    TakeViewer viewer;
    bool a_new, b_new;
  };
  const Case cases[] = {
      {{"ana", echo::TakeRole::Guest}, true, false},  // t2 has a note, not reviewed
      {{"ben", echo::TakeRole::Guest}, false, false},  // t3 is reviewed, t6 is not a whole take
      {{"cy", echo::TakeRole::Host}, true, false},
      {{"  ", echo::TakeRole::Guest}, false, false},
  };
  // The takes of each pin of the page, as (count, new).
  auto takes_of = [&](const TakeViewer& viewer) {
    auto txn = doc.transact();
    std::map<std::string, std::pair<std::size_t, bool>> out;
    for (const PinOnPage& p : pins_on_page(doc, *txn, 0, viewer, shows_all))
      out[p.place.id] = {p.takes.count, p.takes.new_take};
    return out;
  };
  using Takes = std::map<std::string, std::pair<std::size_t, bool>>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer.user);
    EXPECT_EQ(takes_of(c.viewer), (Takes{{"a", {2, c.a_new}}, {"b", {2, c.b_new}}}));
  }
  // Reviewing the last open take of "a" clears its dot for its author at once.
  {
    auto txn = doc.transact_mut();
    notes.insert(*txn, "t2", platform::crdt::Value::bytes(echo::TakeNote{true, "fine"}.encode()));
  }
  EXPECT_EQ(takes_of({"ana", echo::TakeRole::Guest}), (Takes{{"a", {2, false}}, {"b", {2, false}}}));
}

TEST(CanvasOverlaysPins, SelectedPin) {
  theme::Shapes plain, selected;
  paint_audio_pin(plain, {50, 50}, false, {});
  paint_audio_pin(selected, {50, 50}, true, {});
  const auto c = all<theme::CircleShape>(selected);
  ASSERT_GE(c.size(), 3u);
  EXPECT_FLOAT_EQ(c[1].radius, 18.5f);
  EXPECT_EQ(c[1].stroke, (theme::Stroke{2.2f, theme::rgb(0x32, 0x96, 0xFF)}));
  EXPECT_EQ(c[2].fill, theme::rgb(0xF0, 0x32, 0x41));
  EXPECT_EQ(all<theme::CircleShape>(plain)[1].fill, theme::rgb(0xE1, 0x2A, 0x3A));
  EXPECT_EQ(selected.size(), plain.size() + 1);
}

TEST(CanvasOverlaysTapes, HoverTopmostAndPlayBadge) {
  // A page of 100 × 200 page points at scale 2.
  const PageFrame frame(placement(0, {{0, 0}, {200, 400}}, 2));
  TapeLayerInput in;
  shared::masking_tape::MaskingTapeData a, b;
  a.id = "a";
  a.start = {0.1f, 0.1f};
  a.end = {0.5f, 0.3f};
  a.created_at = 1;
  b.id = "b";
  b.start = {0.3f, 0.2f};
  b.end = {0.7f, 0.4f};
  b.created_at = 2;
  in.tapes = {{a}, {b}};
  in.hover = Vec2{0.4f, 0.25f};
  int asked = 0;
  in.has_hidden_notes = [&](const shared::masking_tape::MaskingTapeData& t) {
    ++asked;
    return t.id == "b";
  };
  theme::Shapes out;
  EXPECT_EQ(paint_masking_tapes(out, frame, in), std::optional<std::size_t>(1));
  EXPECT_EQ(asked, 1);  // only the hovered tape is asked for its notes
  in.hover = Vec2{0.9f, 0.9f};
  theme::Shapes none;
  EXPECT_EQ(paint_masking_tapes(none, frame, in), std::nullopt);
  // A tape 20 points wide and 40 high gets the smallest badge, 12.
  const Rect badge = tape_play_badge({{100, 100}, {120, 140}}, 1);
  EXPECT_FLOAT_EQ(badge.width(), 12);
  EXPECT_FLOAT_EQ(badge.height(), 12);
  EXPECT_EQ(badge.min, (Vec2{120 - 5 - 12 - 2, 140 - 12 - 2}));
  EXPECT_FLOAT_EQ(tape_play_badge({{0, 0}, {200, 100}}, 1).width(), 22);

  // The badge on the hovered tape b (60..140 × 80..160 on screen): a dark disc filling the badge,
  // then a light play triangle or, while the tape's notes play, a light stop square.
  const Rect at = tape_play_badge({{60, 80}, {140, 160}}, 2);
  const float r = at.width() / 2;
  const Vec2 c = at.center();
  const theme::Color32 dark = theme::from_unmultiplied(0x28, 0x20, 0x1A, 225), light = theme::rgb(0xF6, 0xEF, 0xE0);
  auto disc_of = [&](const theme::Shapes& shapes) {
    std::vector<theme::CircleShape> discs;
    for (const auto& d : all<theme::CircleShape>(shapes))
      if (d.fill == dark) discs.push_back(d);
    return discs;
  };
  in.hover = Vec2{0.4f, 0.25f};
  theme::Shapes idle;
  paint_masking_tapes(idle, frame, in);
  ASSERT_EQ(disc_of(idle).size(), 1u);
  EXPECT_EQ(disc_of(idle)[0].center, c);
  EXPECT_FLOAT_EQ(disc_of(idle)[0].radius, r);
  std::vector<theme::PathShape> marks;
  for (const auto& p : all<theme::PathShape>(idle))
    if (p.fill == light) marks.push_back(p);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(marks[0].closed);
  const std::vector<Vec2> corners = {c + Vec2{-0.3f * r, -0.45f * r}, c + Vec2{0.5f * r, 0}, c + Vec2{-0.3f * r, 0.45f * r}};
  EXPECT_EQ(marks[0].points, corners);
  in.playing_id = "b";
  theme::Shapes playing;
  paint_masking_tapes(playing, frame, in);
  ASSERT_EQ(disc_of(playing).size(), 1u);
  std::vector<theme::RectShape> stops;
  for (const auto& q : all<theme::RectShape>(playing))
    if (q.fill == light) stops.push_back(q);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_FLOAT_EQ(stops[0].rect.width(), 0.75f * r);
  EXPECT_EQ(stops[0].rect.center(), c);
}

TEST(CanvasOverlaysPointers, ClampedToThePage) {
  const PageFrame frame(placement(2, {{10, 20}, {110, 220}}, 1));
  const std::vector<RemoteCursor> cursors = {{"ana", 2, Vec2{1.3f, -0.2f}}, {"ben", 2, std::nullopt}, {"cy", 1, Vec2{}}};
  theme::Shapes out;
  paint_pointers(out, frame, cursors);
  const auto dots = all<theme::CircleShape>(out);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].center, (Vec2{110, 20}));
  EXPECT_EQ(dots[0].fill, theme::rgb(0, 0x96, 0xFF));
  const auto names = all<theme::TextShape>(out);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].text, "ana");
  EXPECT_EQ(names[0].pos, (Vec2{120, 20}));
}

// Part lines are stored in the canonical frame and follow the page's quarter turns: a line across
// a clockwise-turned page runs down it.
TEST(CanvasOverlaysPartLines, TurnWithThePage) {
  const std::vector<PartLine> lines = {{0.25f, 0.1f, 0.9f}};
  const Rect page{{0, 0}, {100, 200}};
  struct Case {
    std::uint8_t turns;
    Segment want;
  };
  const Case cases[] = {
      {0, {{10, 50}, {90, 50}}},
      {1, {{75, 20}, {75, 180}}},
      {2, {{90, 150}, {10, 150}}},
      {3, {{25, 180}, {25, 20}}},
  };
  for (const Case& c : cases) {
    const auto segs = part_line_segments(lines, geometry::Rotation{c.turns}, page);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_NEAR(segs[0].a.x, c.want.a.x, 1e-4) << int(c.turns);
    EXPECT_NEAR(segs[0].a.y, c.want.a.y, 1e-4) << int(c.turns);
    EXPECT_NEAR(segs[0].b.x, c.want.b.x, 1e-4) << int(c.turns);
    EXPECT_NEAR(segs[0].b.y, c.want.b.y, 1e-4) << int(c.turns);
  }
  theme::Shapes out;
  const std::vector<Segment> one = {{{0, 0}, {20, 0}}};
  paint_part_lines(out, one);
  const auto dashes = all<theme::LineShape>(out);
  ASSERT_EQ(dashes.size(), 2u);  // 0–6, 10–16
  EXPECT_EQ(dashes[0].stroke, (theme::Stroke{1, theme::rgba(120, 84, 22, 150)}));
}

// The author's row of Edit and Delete stands under a separator of 6 points: the line in its
// middle, the row one item spacing below it (the buttons' own outlines, in the same colour, are
// left out, and so is the window's frame).
TEST(CanvasOverlaysComments, TheAuthorsButtonsStandUnderASixPointSeparator) {
  theme::testing::Harness h;
  const model::CommentData c{"c1", "ana", 0, {0.5f, 0.5f}, "Breathe", {255, 0, 0, 255}, std::nullopt};
  CommentWindowFacts facts;
  facts.comment = &c;
  facts.own = true;
  CommentWindowAnswer last;
  const auto body = [&] { last = show_comment_window({100, 200}, facts); };
  h.frame(body);
  h.frame(body);
  ASSERT_TRUE(last.window && last.edit_button);
  const ImU32 line = ImGui::GetColorU32(ImGuiCol_Separator);
  // The line's centre: the middle of its vertices' rows (its soft edges lie on both sides).
  std::optional<float> top, bottom;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == line && v.pos.x > last.window->min.x + 2 && v.pos.x < last.window->max.x - 2 &&
          v.pos.y > last.edit_button->min.y - 16 && v.pos.y < last.edit_button->min.y - 1.5f) {
        top = std::min(top.value_or(v.pos.y), v.pos.y);
        bottom = std::max(bottom.value_or(v.pos.y), v.pos.y);
      }
  ASSERT_TRUE(top && bottom);
  EXPECT_NEAR(last.edit_button->min.y - (*top + *bottom) / 2, 3 + ImGui::GetStyle().ItemSpacing.y, 0.75f);
}

}  // namespace
}  // namespace client::canvas::overlays
