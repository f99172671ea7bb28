// The Magic Pen's catalogue and session over scripted frames, its settings value read by
// Python's json; the notation palette: the chosen symbol stamped as a value, the centre clamp,
// and fitting a symbol to its cell against FreeType's ink boxes.
#include <algorithm>
#include <array>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/src/history/history_config.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui.h"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/magic_pen_fake_host.hpp"
#include "shared/src/notation_palette/palette_layout.hpp"
#include "shared/src/notation_palette/recent.hpp"
#include "tests/support/run_tool.hpp"

namespace npal = client::notation_palette;
namespace tn = client::tools::notation;
namespace mp = client::tools::magic_pen;
namespace ns = shared::notation_stamp;
namespace tl = client::tools;
using tl::ToolType;

namespace {

TEST(MagicPenCatalog, ListOperations) {
  const mp::ToolList general = {ToolType::Eraser, ToolType::Text, ToolType::Comment, ToolType::Audio,
                                ToolType::Mover};
  EXPECT_EQ(mp::in_catalog_order({ToolType::Barre, ToolType::Pen, ToolType::Text, ToolType::Barre,
                                  ToolType::VoiceHighlighter}),
            (mp::ToolList{ToolType::Text, ToolType::Barre}));
  EXPECT_EQ(mp::set_enabled({ToolType::Barre}, ToolType::Text, true), (mp::ToolList{ToolType::Text, ToolType::Barre}));
  EXPECT_EQ(mp::set_enabled({ToolType::Barre}, ToolType::Barre, false), std::nullopt);
  EXPECT_EQ(mp::deselect_all({ToolType::LhStamp, ToolType::Ligado}), (mp::ToolList{ToolType::Ligado}));
  EXPECT_EQ(mp::deselect_all({ToolType::Pen}), (mp::ToolList{ToolType::Eraser}));
  EXPECT_EQ(mp::toggle_group(general, mp::DialGroup::General), std::nullopt);
  EXPECT_EQ(mp::toggle_group({ToolType::Text}, mp::DialGroup::Music),
            (mp::ToolList{ToolType::Text, ToolType::Ligado, ToolType::NotationStamp}));
  EXPECT_EQ(mp::toggle_group({ToolType::Text, ToolType::Ligado, ToolType::NotationStamp}, mp::DialGroup::Music),
            (mp::ToolList{ToolType::Text}));
  EXPECT_EQ(mp::tools_from_ids({"string", "nonsense", "eraser"}), (mp::ToolList{ToolType::Eraser, ToolType::StringStamp}));
  EXPECT_EQ(mp::tools_from_ids({"voice"}), general);
  // The settings' first dial is the general group, in the catalog's order.
  EXPECT_EQ(mp::ids_from_tools(mp::tools_from_ids(client::history::HistoryConfig{}.magic_pen_tools)),
            client::history::HistoryConfig{}.magic_pen_tools);
  EXPECT_EQ(mp::default_tool_ids(), (std::vector<std::string>{"eraser", "text", "comment", "audio", "mover"}));
  ASSERT_EQ(mp::catalog().size(), 12u);
  EXPECT_EQ(mp::group_label(mp::DialGroup::Guitar), "Guitar");
}

struct Pen {
  mp::MagicPenSession s;
  ToolType tool = ToolType::MagicPen;
  std::optional<tl::SelectedItem> selection;
  std::vector<std::string> log;
  mp::FakePenHost h;
  Pen() {
    h.tool = &tool;
    h.selection = &selection;
    h.text = [this](std::uint16_t page, std::array<float, 2>) { log.push_back("text@" + std::to_string(page)); };
    h.notation_palette = [this](std::uint16_t, std::array<float, 2>) { log.push_back("palette"); };
    h.stamp = [this](ToolType, std::uint8_t finger, std::uint16_t, std::array<float, 2>) {
      log.push_back("stamp " + std::to_string(finger));
      return std::string("lh-1");
    };
    h.start = [] { return std::optional<std::string>("No microphone found."); };
    h.notice = [this](const std::string& t) { log.push_back(t); };
  }
  void frame(bool down, bool pressed, bool released, bool escape = false) {
    mp::magic_pen_frame(s, h, {down, pressed, released, false, escape});
  }
  void open() { mp::open_magic_pen_dial(s, h, 2, 0.3f, 0.4f); }
};

// Without the guitar's rail the dial leaves out the guitar's own tools, and offers the eraser
// alone when nothing else is left; with it the list stays whole.
TEST(MagicPenCatalog, TheGuitarsToolsAreOfferedOnlyWithItsRail) {
  struct Case {
    mp::ToolList list;
    bool guitar_rail;
    mp::ToolList offered;
  };
  const Case cases[] = {
      {{ToolType::Text, ToolType::Barre, ToolType::FretboardDiagram}, true,
       {ToolType::Text, ToolType::Barre, ToolType::FretboardDiagram}},
      {{ToolType::Text, ToolType::Barre, ToolType::ZorvStamp, ToolType::Ligado}, false,
       {ToolType::Text, ToolType::Ligado}},
      {{ToolType::Barre, ToolType::ZorvStamp, ToolType::LhStamp, ToolType::StringStamp, ToolType::FretboardDiagram},
       false,
       {ToolType::Eraser}},
  };
  for (const Case& c : cases) EXPECT_EQ(mp::offered_tools(c.list, c.guitar_rail), c.offered);
}

TEST(MagicPenSession, EachPickIsUsedOnceAndThePenComesBack) {
  // Text: picked, typed (the flow finishes it), the pen is armed again.
  Pen p;
  p.selection = tl::SelectedItem{tl::selected::Stroke{"s"}};
  p.open();
  EXPECT_FALSE(p.selection);
  p.frame(true, false, false);
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Text);
  EXPECT_EQ(p.tool, ToolType::Text);
  EXPECT_EQ(p.log, (std::vector<std::string>{"text@2"}));
  ASSERT_TRUE(std::holds_alternative<mp::Picked>(p.s.phase));
  p.frame(false, false, true);
  p.frame(false, false, false);
  EXPECT_EQ(p.tool, ToolType::Text);  // still typing
  EXPECT_TRUE(mp::finish_magic_pen(p.s, p.h, ToolType::Text, std::nullopt));
  EXPECT_EQ(p.tool, ToolType::MagicPen);
  EXPECT_FALSE(mp::finish_magic_pen(p.s, p.h, ToolType::Text, std::nullopt));  // only once

  // Eraser: the press that closed the dial does not count; the next gesture does.
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Eraser);
  EXPECT_EQ(p.tool, ToolType::Eraser);
  p.frame(false, false, true);  // the dial's own release
  p.frame(false, false, false);
  EXPECT_EQ(p.tool, ToolType::Eraser);
  p.frame(true, true, false);
  p.frame(false, false, true);
  p.frame(false, false, false);
  EXPECT_EQ(p.tool, ToolType::MagicPen);

  // A stamp ring: a slot places that finger, the stamp becomes the target and is not selected.
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::LhStamp);
  ASSERT_TRUE(std::holds_alternative<mp::StampDial>(p.s.phase));
  EXPECT_TRUE(mp::place_magic_pen_stamp(p.s, p.h, 3));
  EXPECT_EQ(p.log.back(), "stamp 3");
  EXPECT_EQ(p.s.target, (tl::SelectedItem{tl::selected::LhStamp{"lh-1"}}));
  EXPECT_FALSE(p.selection);
  EXPECT_EQ(p.tool, ToolType::MagicPen);
  // A slot off the ring places nothing.
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::LhStamp);
  EXPECT_FALSE(mp::place_magic_pen_stamp(p.s, p.h, 6));
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(p.s.phase));

  // The palette works under the pen: the pen stays armed while it is open.
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::NotationStamp);
  EXPECT_EQ(p.log.back(), "palette");
  p.frame(false, false, false);
  EXPECT_TRUE(std::holds_alternative<mp::Picked>(p.s.phase));
  EXPECT_TRUE(mp::finish_magic_pen(p.s, p.h, ToolType::NotationStamp, std::nullopt));

  // A failed recording: the toast and back to idle, the pen still armed.
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Audio);
  EXPECT_EQ(p.log.back(), "⚠️ No microphone found.");
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(p.s.phase));
  EXPECT_EQ(p.tool, ToolType::MagicPen);
}

TEST(MagicPenSession, MoverKeepsAClickedSelectionAndBarreUsesItsPress) {
  Pen p;
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Mover);
  p.frame(false, false, true);  // the dial's own release
  p.frame(false, false, false);
  // A click that selects a mark: the Mover stays for the drag that follows.
  p.frame(true, true, false);
  p.selection = tl::SelectedItem{tl::selected::Text{"t"}};
  p.frame(false, false, true);
  p.frame(false, false, false);
  EXPECT_EQ(p.tool, ToolType::Mover);
  // The drag: once released, the pen is back.
  mp::magic_pen_frame(p.s, p.h, {true, true, false, true, false});
  p.frame(false, false, true);
  p.frame(false, false, false);
  EXPECT_EQ(p.tool, ToolType::MagicPen);

  std::vector<std::string> barres;
  p.h.barre_dial = [&](std::uint16_t page, std::array<float, 2> from, std::array<float, 2> to) {
    barres.push_back(fmt::format("{} {:.1f},{:.1f} {:.1f},{:.1f}", page, from[0], from[1], to[0], to[1]));
  };
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Barre);
  EXPECT_EQ(p.tool, ToolType::Barre);
  std::get<mp::Picked>(p.s.phase).held = true;  // the canvas saw the barre's press begin
  p.h.barre_point = std::array<float, 2>{0.6f, 0.4f};  // and recorded where
  mp::magic_pen_frame(p.s, p.h, {true, false, false, false, false});
  EXPECT_EQ(barres, (std::vector<std::string>{"2 0.3,0.4 0.6,0.4"}));
  mp::magic_pen_frame(p.s, p.h, {true, false, false, false, false});
  EXPECT_EQ(barres.size(), 1u);  // once for the press
}

TEST(MagicPenSession, EscapeAndAToolboxChangeEndTheDial) {
  Pen p;
  p.open();
  p.frame(true, false, false, true);
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(p.s.phase));
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::StringStamp);
  p.frame(false, false, false, true);
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(p.s.phase));
  EXPECT_EQ(p.tool, ToolType::MagicPen);
  // The user chooses the pen tool in the toolbox while the Mover is picked: the dial business ends
  // and the new tool stays.
  p.s.target = tl::SelectedItem{tl::selected::LhStamp{"x"}};
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Mover);
  p.tool = ToolType::Pen;
  p.frame(false, false, false);
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(p.s.phase));
  EXPECT_EQ(p.tool, ToolType::Pen);
  EXPECT_FALSE(p.s.target);
  // A pick outside the dial tools closes it.
  p.tool = ToolType::MagicPen;
  p.open();
  mp::pick_magic_pen_tool(p.s, p.h, ToolType::Staff);
  EXPECT_TRUE(std::holds_alternative<mp::Idle>(p.s.phase));
}

struct Stamps {
  platform::crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::vector<ns::NotationSymbol> recent;
  std::optional<tl::SelectedItem> selection, last;
  int saves = 0;
  tn::NotationContext c{doc, state, "ana"};
  Stamps() {
    c.remember_recent = [this](ns::NotationSymbol s) {
      ::shared::notation_palette::recent_push(recent, s);
      ++saves;
    };
    c.selection = &selection;
    c.last_placed = &last;
    c.new_id = [] { return std::string("1"); };
    c.size = 30;
  }
};

TEST(NotationPalette, ChosenSymbolIsStampedAtTheAnchor) {
  Stamps f;
  tn::PaletteState p;
  EXPECT_FALSE(tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Fermata, false));  // closed
  tn::open_notation_palette(p, 3, 0.25f, 0.75f);
  EXPECT_FALSE(tn::apply_palette_choice(f.c, p, std::nullopt, false));
  EXPECT_TRUE(p.open());
  const auto id = tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Fermata, false);
  ASSERT_EQ(id, "notation-1");
  EXPECT_FALSE(p.open());
  auto txn = f.doc.transact();
  const auto s = tl::read_record<ns::NotationStampData>(f.doc, *txn, "notation_stamps_map", *id);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->symbol, ns::NotationSymbol::Fermata);
  EXPECT_EQ(s->page_index, 3);
  EXPECT_EQ(s->pos, (std::array<float, 2>{0.25f, 0.75f}));
  EXPECT_EQ(s->size, 30);
  EXPECT_EQ(f.recent, (std::vector{ns::NotationSymbol::Fermata}));
  EXPECT_EQ(f.saves, 1);
  EXPECT_EQ(f.selection, (tl::SelectedItem{tl::selected::NotationStamp{*id}}));
  EXPECT_EQ(f.last, f.selection);
  tn::open_notation_palette(p, 0, 0, 0);
  EXPECT_FALSE(tn::apply_palette_choice(f.c, p, std::nullopt, true));
  EXPECT_FALSE(p.open());
  EXPECT_EQ(npal::selected_badge(ns::NotationSymbol::Fermata), "𝄐 Notation • Fermata");
}

// In a room a peer's stamp lives in the shared document only, never in this client's sidecar
// state: the palette opened on it changes that stamp's symbol (same id, same place) and does not
// stamp a second one beside it, as a look-up in the sidecar state alone would.
TEST(NotationPalette, APeersStampKnownOnlyToTheDocumentIsChangedNotDoubled) {
  Stamps f;
  ns::NotationStampData peer;
  peer.id = "notation-peer";
  peer.author = "ben";
  peer.page_index = 2;
  peer.pos = {0.3f, 0.7f};
  peer.symbol = ns::NotationSymbol::Accent;
  {
    auto txn = f.doc.transact_mut();
    txn->get_or_insert_map("notation_stamps_map")
        .insert(*txn, peer.id, platform::crdt::Value::bytes(client::canvas::view_frame::encode(peer)));
  }
  ASSERT_TRUE(f.state.notation_stamps.empty());
  tn::PaletteState p;
  tn::open_notation_palette_on(p, peer);
  EXPECT_EQ(tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Fermata, false), peer.id);
  auto txn = f.doc.transact();
  const auto m = txn->get_map("notation_stamps_map");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->len(*txn), 1u) << "no second stamp";
  auto changed = tl::read_record<ns::NotationStampData>(f.doc, *txn, "notation_stamps_map", peer.id);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->symbol, ns::NotationSymbol::Fermata);
  changed->symbol = peer.symbol;
  EXPECT_EQ(*changed, peer) << "only the symbol changed";
}

TEST(NotationPalette, OpenOnAStampAPickChangesItsSymbolAndAVanishedOneIsStampedAfresh) {
  Stamps f;
  int ids = 0;
  f.c.new_id = [&ids] { return std::to_string(++ids); };
  tn::PaletteState p;
  tn::open_notation_palette(p, 1, 0.4f, 0.6f);
  const auto first = tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Accent, false);
  ASSERT_TRUE(first);
  ns::NotationStampData stamp;
  {
    auto txn = f.doc.transact();
    stamp = *tl::read_record<ns::NotationStampData>(f.doc, *txn, "notation_stamps_map", *first);
  }
  tn::open_notation_palette_on(p, stamp);
  EXPECT_EQ(p.target, tn::PaletteTarget(tn::palette_target::Stamp{stamp.id}));
  EXPECT_EQ(p.page, 1);
  EXPECT_FALSE(p.armed);
  EXPECT_EQ(tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Fermata, false), first);
  {
    auto txn = f.doc.transact();
    auto changed = tl::read_record<ns::NotationStampData>(f.doc, *txn, "notation_stamps_map", *first);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->symbol, ns::NotationSymbol::Fermata);
    changed->symbol = stamp.symbol;
    EXPECT_EQ(*changed, stamp) << "only the symbol changed";
  }
  EXPECT_EQ(f.recent.front(), ns::NotationSymbol::Fermata);
  // The stamp went while the palette was open on it: the pick stamps a new one at its place.
  tn::open_notation_palette_on(p, stamp);
  {
    auto txn = f.doc.transact_mut();
    txn->get_or_insert_map("notation_stamps_map").remove(*txn, *first);
  }
  const auto fresh = tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Coda, false);
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, *first);
  auto txn = f.doc.transact();
  const auto s = tl::read_record<ns::NotationStampData>(f.doc, *txn, "notation_stamps_map", *fresh);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->symbol, ns::NotationSymbol::Coda);
  EXPECT_EQ(s->pos, stamp.pos);
  // Opened for a new stamp, the palette forgets the stamp it was open on, and its cells.
  tn::open_notation_palette_on(p, stamp);
  p.cells.emplace();
  tn::open_notation_palette(p, 2, 0.1f, 0.2f);
  EXPECT_EQ(p.target, tn::PaletteTarget(tn::palette_target::NewStamp{}));
  EXPECT_EQ(p.stamp(), nullptr);
  EXPECT_FALSE(p.cells);
  EXPECT_EQ(s->page_index, 1);
}

// While another write is open the document refuses both the palette's read and its write: the pick
// closes the palette, writes nothing, selects nothing and remembers no symbol, and the program goes on.
TEST(NotationPalette, APickTheDocumentRefusesWritesNothingAndGoesOn) {
  Stamps f;
  ns::NotationStampData placed;
  placed.id = "notation-0";
  placed.page_index = 1;
  placed.symbol = ns::NotationSymbol::Accent;
  {
    auto txn = f.doc.transact_mut();
    txn->get_or_insert_map("notation_stamps_map")
        .insert(*txn, placed.id, platform::crdt::Value::bytes(client::canvas::view_frame::encode(placed)));
  }
  struct Case {
    const char* name;
    bool on_stamp;
  };
  for (const Case& k : {Case{"a new stamp", false}, Case{"the stamp it was opened on", true}}) {
    SCOPED_TRACE(k.name);
    tn::PaletteState p;
    if (k.on_stamp)
      tn::open_notation_palette_on(p, placed);
    else
      tn::open_notation_palette(p, 1, 0.5f, 0.5f);
    {
      auto held = f.doc.transact_mut();
      ASSERT_TRUE(held);
      EXPECT_EQ(tn::apply_palette_choice(f.c, p, ns::NotationSymbol::Fermata, false), std::nullopt);
      EXPECT_EQ(tn::place_notation_stamp(f.c, 1, ns::NotationSymbol::Coda, 0.2f, 0.2f), "");
    }
    EXPECT_FALSE(p.open());
    EXPECT_FALSE(f.selection);
    EXPECT_FALSE(f.last);
    EXPECT_TRUE(f.recent.empty());
    auto txn = f.doc.transact();
    const auto m = txn->get_map("notation_stamps_map");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->len(*txn), 1u);
    EXPECT_EQ(tl::read_record<ns::NotationStampData>(f.doc, *txn, "notation_stamps_map", placed.id), placed);
  }
}

TEST(NotationPalette, ClampCenter) {
  struct Case {
    std::array<float, 4> rect;
    float x, y, m;
    std::array<float, 2> expected;
  };
  const Case cases[] = {
      {{0, 0, 1000, 800}, 500, 400, 122, {500, 400}},
      {{0, 0, 1000, 800}, 10, 790, 122, {122, 678}},
      {{0, 0, 200, 800}, 10, 10, 122, {100, 122}},  // too narrow: the middle
      {{100, 50, 400, 300}, 500, 0, 94, {306, 144}},
  };
  for (const auto& k : cases) EXPECT_EQ(npal::clamp_center(k.rect, k.x, k.y, k.m), k.expected);
}

// The ink box of a text at a pixel size, from FreeType's glyph metrics.
struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Face(const char* path) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, path, 0, &face);
  }
  ~Face() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  std::array<float, 2> ink(std::string_view text, float size) {
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
    float pen = 0, left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face, ch, FT_LOAD_NO_HINTING)) continue;
      const auto& m = face->glyph->metrics;
      if (m.width > 0) {
        left = std::min(left, pen + m.horiBearingX / 64.0f);
        right = std::max(right, pen + (m.horiBearingX + m.width) / 64.0f);
        top = std::max(top, m.horiBearingY / 64.0f);
        bottom = std::min(bottom, (m.horiBearingY - m.height) / 64.0f);
      }
      pen += m.horiAdvance / 64.0f;
    }
    if (right < left) return {0, 0};
    return {right - left, top - bottom};
  }
};

// A word ("rit.") is drawn in its cell in the text font's own italic face, centred by its ink:
// glyphs of another face than the upright one, none of them sheared.
// A symbol laid out on its own: its face by its font kind (the music font, the text face, the
// italic face for words) at the size and colour asked, at the origin until it is centred on a
// point by its ink; the faces the previews take by kind.
TEST(NotationPalette, ASymbolIsLaidOutInTheFaceOfItsKind) {
  namespace th = client::theme;
  struct Case {
    ns::NotationSymbol symbol;
    th::Family family;
  };
  const th::Color32 ink = th::rgb(10, 20, 30);
  for (const Case& c : {Case{ns::NotationSymbol::Ritardando, th::Family::Italic},
                        Case{ns::NotationSymbol::Sharp, ns::font(ns::NotationSymbol::Sharp) == ns::SymbolFont::Music
                                                            ? th::Family::Smufl
                                                            : th::Family::Proportional}}) {
    const th::TextShape laid = npal::layout_symbol(c.symbol, ink, 31);
    EXPECT_EQ(laid.text, std::string(ns::glyph(c.symbol)));
    EXPECT_EQ(laid.family, c.family);
    EXPECT_EQ(laid.size, 31);
    EXPECT_EQ(laid.color, ink);
    EXPECT_EQ(laid.pos, (th::Vec2{0, 0}));
    EXPECT_FALSE(laid.ink_aligned);
    const th::TextShape t = npal::ink_centred(laid, {7, 9});
    EXPECT_EQ(t.text, laid.text);
    EXPECT_EQ(t.family, c.family);
    EXPECT_EQ(t.size, 31);
    EXPECT_EQ(t.color, ink);
    EXPECT_EQ(t.pos, (th::Vec2{7, 9}));
    EXPECT_EQ(t.anchor, (th::Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(t.ink_aligned);
  }
  // Every symbol of the music font in the music face, every plain one in the text face.
  for (std::size_t i = 0; i < ns::kSymbolCount; ++i) {
    const auto s = static_cast<ns::NotationSymbol>(i);
    const auto kind = ns::font(s);
    const th::Family want = kind == ns::SymbolFont::Music    ? th::Family::Smufl
                            : kind == ns::SymbolFont::Italic ? th::Family::Italic
                                                             : th::Family::Proportional;
    EXPECT_EQ(npal::layout_symbol(s, ink, 20).family, want) << ns::name(s);
  }
  EXPECT_EQ(npal::font_for(true, 18).family, th::Family::Smufl);
  EXPECT_EQ(npal::font_for(false, 18).family, th::Family::Proportional);
  EXPECT_EQ(npal::font_for(false, 18).size, 18);
}

// The palette's window is filled with the chosen theme's surface; another theme chosen, its own.
TEST(NotationPalette, TheWindowTakesTheColoursOfTheChosenTheme) {
  namespace th = client::theme;
  for (const th::AppTheme chosen : {th::AppTheme::SonataGold, th::AppTheme::IvoryWhite}) {
    SCOPED_TRACE(th::app_theme_name(chosen));
    th::testing::Harness h(chosen);
    ASSERT_EQ(th::chosen_theme(), chosen);
    const auto layout = shared::notation_palette::layout({0, 0}, {1280, 800}, npal::palette_metrics(), {}, {300, 200});
    npal::PaletteResponse shown;
    h.frame([&] { shown = npal::show(ImGui::GetCurrentContext(), layout, std::nullopt); });
    const ImVec2 min{shown.window.min.x, shown.window.min.y}, max{shown.window.max.x, shown.window.max.y};
    EXPECT_GT(th::testing::vertices_in(th::tokens_for(chosen).surface, min, max), 0) << "the chosen theme's fill";
    EXPECT_EQ(th::testing::vertices_in(th::rgb(0x1A, 0x16, 0x13), min, max), 0) << "not the fixed fill";
  }
  const npal::PaletteColors fixed = npal::palette_colors(std::nullopt);
  EXPECT_EQ(fixed.fill, th::rgb(0x1A, 0x16, 0x13));
  EXPECT_EQ(fixed.border_width, 1.5f);
  EXPECT_EQ(npal::palette_colors(th::AppTheme::Spruce).border_width, 1.0f);
  // Before any theme is chosen the palette keeps colours of its own, one for each thing it draws.
  const struct {
    const char* what;
    th::Color32 got, want;
  } own[] = {
      {"border", fixed.border, th::rgb(0x5A, 0x4A, 0x38)},
      {"title", fixed.title, th::rgb(0xED, 0xE4, 0xD6)},
      {"symbol", fixed.symbol, th::rgb(0xED, 0xE4, 0xD6)},
      {"hovered close cross", fixed.close_hovered, th::rgb(0xFF, 0xC9, 0x78)},
      {"hovered symbol", fixed.symbol_hovered, th::rgb(0xFF, 0xC9, 0x78)},
      {"section box", fixed.box, th::rgb(0x40, 0x2E, 0x18)},
      {"section box border", fixed.box_border, th::rgb(0xB4, 0x76, 0x3A)},
      {"Accidentals title", fixed.accidentals_title, th::rgb(0xE8, 0xB6, 0x65)},
      {"other titles", fixed.section_title, th::rgb(0x96, 0x8E, 0x84)},
      {"cell", fixed.cell, th::rgb(0x20, 0x1B, 0x17)},
      {"hovered cell", fixed.cell_hovered, th::rgb(0x26, 0x1A, 0x0E)},
      {"selected cell border", fixed.selected, th::rgb(0xD2, 0xA0, 0x5C)},
  };
  for (const auto& c : own) EXPECT_EQ(c.got, c.want) << c.what;
}

// One table of measures feeds both the layout and the drawing: the window draws every cell where
// the layout put it (the layout's rectangles are relative to its content origin, the inner margin
// in from the window's left and the title strip's height below its top).
TEST(NotationPalette, OneTableFeedsTheLayoutAndTheDrawing) {
  namespace th = client::theme;
  const shared::notation_palette::PaletteMetrics m = npal::palette_metrics();
  EXPECT_EQ(m.max_columns, 10u);
  const std::array<float, 10> numbers = {m.cell,          m.gap,           m.panel_margin,  m.header_height,
                                         m.title_height,  m.section_gap,   m.screen_margin, m.anchor_offset,
                                         m.max_height_share, m.band_inset};
  EXPECT_EQ(numbers, (std::array<float, 10>{40, 4, 12, 22, 34, 8, 8, 12, 0.8f, 6}));
  th::testing::Harness h(th::AppTheme::SonataGold);
  const std::vector<ns::NotationSymbol> recent = {ns::NotationSymbol::Fermata};
  const auto layout = shared::notation_palette::layout({0, 0}, {1280, 800}, m, recent, {300, 200});
  ASSERT_EQ(layout.content_origin[0], layout.origin[0] + 12);
  ASSERT_EQ(layout.content_origin[1], layout.origin[1] + 34);
  npal::PaletteResponse shown;
  h.move({-100, -100});
  h.frame([&] { shown = npal::show(ImGui::GetCurrentContext(), layout, std::nullopt); });
  ASSERT_EQ(shown.cells.size(), layout.cells.size());
  for (std::size_t i = 0; i < shown.cells.size(); ++i) {
    EXPECT_EQ(shown.cells[i].symbol, layout.cells[i].symbol) << i;
    EXPECT_FLOAT_EQ(shown.cells[i].rect[0], layout.content_origin[0] + layout.cells[i].rect[0]) << i;
    EXPECT_FLOAT_EQ(shown.cells[i].rect[1], layout.content_origin[1] + layout.cells[i].rect[1]) << i;
    EXPECT_FLOAT_EQ(shown.cells[i].rect[2], layout.cells[i].rect[2]) << i;
  }
  EXPECT_FLOAT_EQ(shown.content.min.y, layout.content_origin[1]);
}

// The palette's window as the user meets it: the symbol the palette is open on is framed in
// every section that shows it (the recent row too), and nowhere else; a click on the close cross
// answers "closed" and a click on a cell answers that cell's symbol.
TEST(NotationPalette, TheWindowFramesTheSelectedSymbolAndAnswersItsCrossAndItsCells) {
  namespace th = client::theme;
  th::testing::Harness h(th::AppTheme::SonataGold);
  const std::vector<ns::NotationSymbol> recent = {ns::NotationSymbol::Sharp, ns::NotationSymbol::Fermata};
  const auto layout =
      shared::notation_palette::layout({0, 0}, {1280, 800}, npal::palette_metrics(), recent, {300, 200});
  npal::PaletteResponse shown;
  bool closed = false;
  std::optional<ns::NotationSymbol> chosen;
  const auto body = [&] {
    shown = npal::show(ImGui::GetCurrentContext(), layout, ns::NotationSymbol::Sharp);
    closed = closed || shown.closed;
    if (shown.chosen) chosen = shown.chosen;
  };
  h.move({-100, -100});
  h.frame(body);
  ASSERT_FALSE(shown.cells.empty());
  const th::Color32 frame = npal::palette_colors(th::AppTheme::SonataGold).selected;
  int framed = 0;
  for (const auto& cell : shown.cells) {
    const ImVec2 min{cell.rect[0], cell.rect[1]}, max{cell.rect[0] + cell.rect[2], cell.rect[1] + cell.rect[3]};
    const int n = th::testing::vertices_in(frame, min, max);
    if (cell.symbol == ns::NotationSymbol::Sharp) {
      EXPECT_GT(n, 0) << (cell.recent ? "the recent row's sharp" : "the accidentals' sharp");
      ++framed;
    } else {
      EXPECT_EQ(n, 0) << ns::name(cell.symbol) << (cell.recent ? " (recent)" : "");
    }
  }
  EXPECT_EQ(framed, 2) << "once in the recent row, once among the accidentals";
  EXPECT_FALSE(closed);
  EXPECT_FALSE(chosen);

  // The close cross: a 24-point square centred 22 points in from the right, 17 below the top.
  h.click({shown.window.max.x - 22, shown.window.min.y + 17}, body);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(chosen) << "the cross chooses nothing";

  // A cell of the accidentals (not the recent row): its own symbol.
  const auto flat = std::find_if(shown.cells.begin(), shown.cells.end(), [](const auto& c) {
    return !c.recent && c.symbol == ns::NotationSymbol::Flat;
  });
  ASSERT_NE(flat, shown.cells.end());
  closed = false;
  h.click({flat->rect[0] + flat->rect[2] / 2, flat->rect[1] + flat->rect[3] / 2}, body);
  EXPECT_EQ(chosen, ns::NotationSymbol::Flat);
  EXPECT_FALSE(closed);
}

TEST(NotationPalette, AWordIsDrawnInTheTextFontsItalicFace) {
  client::theme::testing::Harness h;
  const client::theme::Rect cell{{100, 100}, {140, 140}};
  const ns::NotationSymbol rit = ns::NotationSymbol::Ritardando;
  const client::theme::Color32 ink = client::theme::rgb(1, 2, 3);
  std::vector<ImDrawVert> drawn, italic, upright;
  ImFont *italic_font = nullptr, *upright_font = nullptr;
  h.frame([&] {
    italic_font = client::theme::font_for(client::theme::Family::Italic, 24);
    upright_font = client::theme::font_for(client::theme::Family::Proportional, 24);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int first = dl->VtxBuffer.Size;
    npal::paint_symbol_in_cell(dl, cell, rit, ink);
    drawn.assign(dl->VtxBuffer.Data + first, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    const float size = npal::cell_symbol_size({cell.min.x, cell.min.y, cell.width(), cell.height()}, rit, npal::symbol_ink);
    for (auto [family, into] : {std::pair{client::theme::Family::Italic, &italic},
                                std::pair{client::theme::Family::Proportional, &upright}}) {
      first = dl->VtxBuffer.Size;
      client::theme::draw_text_ink_aligned(dl, cell.center(), {0.5f, 0.5f}, ns::glyph(rit), size, ink, family);
      into->assign(dl->VtxBuffer.Data + first, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    }
  });
  ASSERT_NE(italic_font, upright_font) << "the atlas holds an italic face";
  ASSERT_FALSE(drawn.empty());
  ASSERT_EQ(drawn.size(), italic.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_FLOAT_EQ(drawn[i].pos.x, italic[i].pos.x) << i;
    EXPECT_FLOAT_EQ(drawn[i].pos.y, italic[i].pos.y) << i;
    EXPECT_FLOAT_EQ(drawn[i].uv.x, italic[i].uv.x) << i;
  }
  ASSERT_EQ(upright.size(), drawn.size());
  int other_glyphs = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) other_glyphs += drawn[i].uv.x != upright[i].uv.x;
  EXPECT_GT(other_glyphs, 4) << "not the upright face's glyphs";
}

TEST(NotationPalette, SymbolsFitTheirCellsByFreeTypeInk) {
  Face italic("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf");
  ASSERT_NE(italic.face, nullptr) << "fonts-dejavu is not installed";
  const npal::InkMeasure ink = [&](ns::NotationSymbol s, float size) { return italic.ink(ns::glyph(s), size); };
  const std::array<float, 4> cell = {0, 0, 40, 40};
  // The long words shrink until their ink fits the 30 × 30 inside of the cell.
  const float ds = npal::cell_symbol_size(cell, ns::NotationSymbol::DalSegnoAlCoda, ink);
  EXPECT_LT(ds, 24.0f * 0.75f);
  const auto box = italic.ink("D.S. al Coda", ds);
  EXPECT_LE(box[0], 30.0f + 1.0f);
  EXPECT_GT(box[0], 30.0f - 3.0f);
  // A short word at scale 0.6 that fits is drawn at the floor of 24 × 0.75, not at 24 × 0.6.
  const std::array<float, 4> wide = {0, 0, 60, 60};
  ASSERT_LE(italic.ink("8va", 18.0f)[0], 50.0f);
  EXPECT_FLOAT_EQ(npal::cell_symbol_size(wide, ns::NotationSymbol::OttavaAlta, ink), 18.0f);
  // Without a measurer, or with an empty ink box, the base size stands.
  EXPECT_FLOAT_EQ(npal::cell_symbol_size(cell, ns::NotationSymbol::Fermata, nullptr), 24.0f);
  EXPECT_FLOAT_EQ(npal::cell_symbol_size(cell, ns::NotationSymbol::Fermata,
                                       [](ns::NotationSymbol, float) { return std::array<float, 2>{0, 0}; }),
                  24.0f);
}

}  // namespace
