// One mark of every kind the page painting draws, stored in a document and painted on a page in
// each of its four turns: every layer paints its mark, in the fixed order of the layers.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/model/stamps.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::canvas::paint {
namespace {

namespace crdt = platform::crdt;

// Encodes the record and stores the bytes in the named map under the record's own id. The id is
// the key, so two records put in the same map need different ids, as "ink" and "marker" have in
// strokes_map.
template <class T>
void put(crdt::Doc& doc, std::string_view map, const T& rec) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  m.insert(*txn, rec.id, crdt::Value::bytes(base::encode_record(rec)));
}

// Builds the document that the four turns share. Each record sets the text, symbol or shape by
// which the test later recognises its layer, so a value changed here must be changed in the
// expectations too.
crdt::Doc every_mark() {
  crdt::Doc doc;
  put(doc, "strokes_map", model::StrokeData{"ink", "ana", 0, {{0.1f, 0.1f}, {0.2f, 0.12f}}, {0, 0, 0, 255}, 2});
  // Shares strokes_map with the thin black stroke above, but the test expects this wide yellow one
  // among the highlighter shapes and not in the ink entry.
  put(doc, "strokes_map", model::StrokeData{"marker", "ana", 0, {{0.1f, 0.3f}, {0.5f, 0.3f}}, {255, 230, 0, 255}, 9});
  put(doc, "texts_map", model::TextData{"text", "ana", 0, {0.3f, 0.2f}, "dolce", {0, 0, 0, 255}, 12});
  put(doc, "barres_map", model::BarreData{"barre", "ana", 0, {0.2f, 0.4f}, {0.3f, 0.4f}, "V", {0, 0, 0, 255}, 2});
  put(doc, "voice_highlights_map",
      model::VoiceHighlightData{"voice", "ana", 0, {{0.6f, 0.6f}, {0.7f, 0.6f}}, 2, 8, {120, 200, 255, 160}});
  put(doc, "ligados_map",
      model::LigadoData{"ligado", "ana", 0, {0.4f, 0.5f}, {0.5f, 0.5f}, -0.02f, "H", {0, 0, 0, 255}, 2, 12});
  shared::metric_ruler::MetricRulerData ruler;
  ruler.id = "ruler", ruler.start = {0.1f, 0.7f}, ruler.end = {0.6f, 0.7f};
  put(doc, "metric_rulers_map", ruler);
  shared::hairpin_guide::HairpinGuideData hairpin;
  hairpin.id = "hairpin", hairpin.start = {0.2f, 0.8f}, hairpin.end = {0.5f, 0.8f};
  put(doc, "hairpin_guides_map", hairpin);
  put(doc, "zorv_stamps_map", model::ZorvStampData{"zorv", "ana", 0, {0.7f, 0.1f}, model::ZorvFinger::M});
  put(doc, "lh_stamps_map", model::LhStampData{"lh", "ana", 0, {0.7f, 0.2f}, model::LhFinger::F1});
  put(doc, "string_stamps_map", model::StringStampData{"string", "ana", 0, {0.7f, 0.3f}, model::StringNumber::S3});
  put(doc, "accidental_stamps_map",
      model::AccidentalStampData{"accidental", "ana", 0, {0.7f, 0.4f}, model::Accidental::Flat});
  shared::violin_stamp::ViolinStampData violin;
  violin.id = "violin", violin.pos = {0.8f, 0.5f}, violin.symbol = shared::violin_stamp::ViolinSymbol::LeftHandPizz;
  put(doc, "violin_stamps_map", violin);
  // The symbol is left at its default, and the test expects that default to paint U+1D110 in layer
  // 24.
  shared::notation_stamp::NotationStampData fermata;
  fermata.id = "fermata", fermata.pos = {0.8f, 0.6f};
  put(doc, "notation_stamps_map", fermata);
  shared::piano_stamp::PianoStampData finger;
  // Finger3 together with the Right prefix below is what layer 26 must show as "R3".
  finger.id = "finger", finger.pos = {0.8f, 0.7f}, finger.symbol = shared::piano_stamp::PianoSymbol::Finger3;
  finger.hand = shared::piano_stamp::HandPrefix::Right;
  put(doc, "piano_stamps_map", finger);
  return doc;
}

// The shapes that follow each layer's marker, up to the next marker.
std::map<int, theme::Shapes> by_layer(const theme::Shapes& shapes) {
  std::map<int, theme::Shapes> out;
  // Shapes painted before the first marker would collect under 0, a number that no hook uses.
  int layer = 0;
  for (const auto& s : shapes) {
    // A text starting with "#" is taken for a marker, so no mark in the document may have such a
    // text: stoi would throw on one without digits after the sign.
    if (const auto* t = std::get_if<theme::TextShape>(&s); t && t->text.starts_with("#")) {
      layer = std::stoi(t->text.substr(1));
      // Creates the entry even if nothing follows the marker. A layer that paints nothing then
      // gives an empty list and a failed expectation, while a layer whose marker is missing makes
      // at() throw.
      out[layer];
      continue;
    }
    out[layer].push_back(s);
  }
  return out;
}

// Joins the texts in painting order with "|" between them, so one string comparison checks both
// the words and their order.
std::string texts(const theme::Shapes& shapes) {
  std::string out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<theme::TextShape>(&s)) out += (out.empty() ? "" : "|") + t->text;
  return out;
}

// Counts the shapes that hold the given alternative of the shape variant.
template <class T>
std::size_t count(const theme::Shapes& shapes) {
  std::size_t n = 0;
  for (const auto& s : shapes) n += std::holds_alternative<T>(s) ? 1 : 0;
  return n;
}

TEST(CanvasEveryMark, EachLayerPaintsItsMarkOnEveryTurn) {
  const crdt::Doc doc = every_mark();
  for (std::uint8_t q = 0; q < 4; ++q) {
    MarkupInput in;
    // Odd quarter turns swap the sides of the page's box, from 300 by 400 to 400 by 300.
    in.placement = {0, q % 2 ? Rect{{0, 0}, {400, 300}} : Rect{{0, 0}, {300, 400}}, {{0, 0}, {1000, 1000}}, 0.5f};
    in.doc = &doc;
    in.turn = geometry::Rotation{q};
    for (int layer = 1; layer <= kLayerCount; ++layer) {
      // The layer number is captured by value, because the hooks run inside paint_page_markups,
      // after this loop has ended.
      in.hooks[std::size_t(layer)] = [layer](LayerContext& ctx) {
        ctx.out.shapes.push_back(theme::TextShape{{0, 0}, {0, 0}, "#" + std::to_string(layer)});
      };
    }
    const PagePaint p = paint_page_markups(in);
    const auto layers = by_layer(p.shapes);
    SCOPED_TRACE("turn " + std::to_string(q));
    // Layers 6 to 10 run between the reading layers' markers and layer 11's, in their order.
    const theme::Shapes& ink = layers.at(4);
    // Everything from marker 4 to the next marker falls in this one entry, so the text, the
    // barre's "V" and the ligado's "H" read as one string in the order they were painted.
    EXPECT_EQ(texts(ink), "dolce|V|H");
    ASSERT_GE(ink.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<theme::PathShape>(ink.front()));  // thin ink first
    EXPECT_TRUE(std::holds_alternative<theme::PathShape>(ink.back()) ||
                std::holds_alternative<theme::TextShape>(ink.back()));  // the ligado last
    EXPECT_GE(count<theme::LineShape>(layers.at(11)), 6u);              // ruler guide and ticks
    EXPECT_FALSE(layers.at(14).empty());                                // hairpin guide
    EXPECT_EQ(texts(layers.at(20)), "m");
    EXPECT_EQ(texts(layers.at(21)), "1");
    EXPECT_EQ(texts(layers.at(22)), "3");
    EXPECT_EQ(count<theme::CircleShape>(layers.at(22)), 1u);
    EXPECT_EQ(texts(layers.at(23)), "\u266D");
    EXPECT_EQ(texts(layers.at(24)), "\U0001D110");
    EXPECT_EQ(texts(layers.at(25)), "+");
    EXPECT_EQ(texts(layers.at(26)), "R3");
    // The marker and the voice highlight are highlighter ink, in the slot after the reading layers.
    EXPECT_EQ(p.highlighter_at, 4u);
    // The highlighter is a variant, and get_if gives null when it holds another form, so the
    // pointer is asserted before it is read.
    const auto* plain = std::get_if<theme::Shapes>(&p.highlighter);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->size(), 2u);
    EXPECT_EQ(p.unreadable, 0u);
  }
}

}  // namespace
}  // namespace client::canvas::paint
