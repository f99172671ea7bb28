#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/export/ink.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"
#include "shared/src/pdf_writer/pdf_writer.hpp"

using namespace client;
using namespace client::export_;

namespace {

// The operators of a content stream as (operands, operator) pairs.
struct Op {
  std::vector<std::string> args;
  std::string name;
};

std::vector<Op> parse(const std::string& ops) {
  std::vector<Op> out;
  std::istringstream in(ops);
  std::string tok;
  Op cur;
  while (in >> tok) {
    const bool operand = std::isdigit(static_cast<unsigned char>(tok[0])) || tok[0] == '-' || tok[0] == '.' ||
                         tok[0] == '/' || tok[0] == '(' || tok[0] == '[' || tok.back() == ']';
    if (operand) {
      cur.args.push_back(tok);
    } else {
      cur.name = tok;
      out.push_back(cur);
      cur = {};
    }
  }
  return out;
}

std::vector<std::vector<float>> numbers_of(const std::vector<Op>& ops, const std::string& name) {
  std::vector<std::vector<float>> out;
  for (const auto& op : ops) {
    if (op.name != name) continue;
    std::vector<float> v;
    for (const auto& a : op.args)
      if (a[0] != '/' && a[0] != '(' && a[0] != '[') v.push_back(std::stof(a));
    out.push_back(v);
  }
  return out;
}

// A Helvetica whose every text inks 0.1 to 0.6 em across and -0.1 to 0.7 em up.
class KnownHelvetica final : public TextFallback {
 public:
  std::optional<FallbackText> shape(std::string_view) override { return std::nullopt; }
  std::optional<std::array<float, 4>> helvetica_ink(std::string_view text) override {
    if (text.empty()) return std::nullopt;
    return std::array<float, 4>{0.1f, -0.1f, 0.6f, 0.7f};
  }
};

// Helvetica as above, an arrow Helvetica cannot show set in a fallback face whose ink is a full
// em square, and a text face that takes every text (an empty one too) with no ink.
class ArrowFallback final : public TextFallback {
 public:
  std::optional<FallbackText> shape(std::string_view text) override {
    if (text != "\u2192") return std::nullopt;
    return FallbackText{"TslF1", "0042", std::array<float, 4>{0, 0, 1, 1}};
  }
  std::optional<FaceText> shape_in(Face face, std::string_view) override {
    if (face != Face::Text) return std::nullopt;
    return FaceText{FallbackText{"TslF0", "", std::nullopt}, 0};
  }
  std::optional<std::array<float, 4>> helvetica_ink(std::string_view text) override {
    if (text.empty()) return std::nullopt;
    return std::array<float, 4>{0.1f, -0.1f, 0.6f, 0.7f};
  }
};

std::string write(const sidecar::SidecarState& s, float scale = 1, uint16_t page = 0, TextFallback* faces = nullptr) {
  PageContent out;
  if (faces) out.set_fallback(faces);
  write_ink(out, ink_page(s, 600, 800, effective_ink_scale(scale), page));
  return out.operators();
}

}  // namespace

TEST(InkExport, BarreDashesAndLabel) {
  sidecar::SidecarState s;
  // 20 points long on a 600-point page, at the page's height 0.5 (PDF y 400).
  s.barres["b"] = model::BarreData{"b", "", 0, {0.1f, 0.5f}, {0.1f + 20.0f / 600, 0.5f}, "", {0, 0, 0, 255}, 2};
  const auto ops = parse(write(s));
  const auto moves = numbers_of(ops, "m"), lines = numbers_of(ops, "l");
  ASSERT_EQ(moves.size(), 3u);
  ASSERT_EQ(lines.size(), 3u);
  const float dashes[3][2] = {{0, 5}, {8, 13}, {16, 20}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(moves[static_cast<std::size_t>(i)][0] - 60, dashes[i][0], 1e-3);
    EXPECT_NEAR(lines[static_cast<std::size_t>(i)][0] - 60, dashes[i][1], 1e-3);
    EXPECT_NEAR(moves[static_cast<std::size_t>(i)][1], 400, 1e-3);
  }
  // An empty label still gives a text object, 16 points, 5 points left of the line.
  const auto tf = numbers_of(ops, "Tf"), td = numbers_of(ops, "Td");
  ASSERT_EQ(td.size(), 1u);
  EXPECT_FLOAT_EQ(td[0][0], 55);
  // With ink scale 2 the label is 8 points and sits 2.5 points left of the line; the dashes keep
  // their lengths.
  // The label's width and height are its ink's (0.5 and 0.8 em at 8 points here), 16 each when
  // its ink cannot be measured.
  s.barres["b"].label = "\u00BD";
  KnownHelvetica helvetica;
  const auto scaled = parse(write(s, 2, 0, &helvetica));
  const auto td2 = numbers_of(scaled, "Td");
  ASSERT_EQ(td2.size(), 1u);
  EXPECT_NEAR(td2[0][0], 60 - 0.5f * 8 - 2.5f, 1e-3);
  EXPECT_NEAR(td2[0][1], 400 - 0.35f * 0.8f * 8, 1e-3);
  const auto unmeasured = numbers_of(parse(write(s, 2)), "Td");
  ASSERT_EQ(unmeasured.size(), 1u);
  EXPECT_NEAR(unmeasured[0][0], 60 - 16 - 2.5f, 1e-3);
  EXPECT_NEAR(unmeasured[0][1], 400 - 0.35f * 16, 1e-3);
  EXPECT_EQ(numbers_of(scaled, "l").size(), 3u);
  EXPECT_NE(write(s, 2).find("(1/2 ) Tj"), std::string::npos);
  // Length 0: the path holds only its start point.
  s.barres["b"].end = s.barres["b"].start;
  const auto zero = parse(write(s));
  EXPECT_EQ(numbers_of(zero, "m").size(), 1u);
  EXPECT_EQ(numbers_of(zero, "l").size(), 0u);
  EXPECT_EQ(numbers_of(zero, "Td").size(), 1u);
}

TEST(InkExport, AsciiFallbackOfBarreLabels) {
  const std::pair<const char*, const char*> cases[] = {
      {"\u00BD", "1/2 "}, {"C\u2153", "C1/3 "}, {"\u2154\u2154", "2/3 2/3 "}, {"VII", "VII"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(barre_label_ascii_fallback(in), out);
}

TEST(InkExport, StrokesDotsAndScale) {
  struct Case {
    float thickness;
    float scale;
    float radius;
  };
  for (const Case c : {Case{3, 1, 1.5f}, Case{3, 2, 0.75f}, Case{3, 0.1f, 1.5f}, Case{3, -1, 1.5f}, Case{3, 0, 1.5f}}) {
    sidecar::SidecarState s;
    s.strokes["s"] = model::StrokeData{"s", "", 0, {{0.5f, 0.5f}}, {255, 0, 0, 255}, c.thickness};
    const auto ops = parse(write(s, c.scale));
    const auto m = numbers_of(ops, "m");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FLOAT_EQ(m[0][0], 300 + c.radius) << c.scale;  // the disc starts at its rightmost point
    EXPECT_EQ(numbers_of(ops, "f").size(), 1u);
    EXPECT_EQ(numbers_of(ops, "S").size(), 0u);
  }
  sidecar::SidecarState s;
  s.strokes["s"] = model::StrokeData{"s", "", 0, {{0, 0}, {0.5f, 0.5f}, {1, 1}}, {255, 0, 0, 128}, 3};
  s.strokes["other page"] = model::StrokeData{"o", "", 1, {{0, 0}, {1, 1}}, {0, 0, 0, 255}, 3};
  s.strokes["empty"] = model::StrokeData{"e", "", 0, {}, {0, 0, 0, 255}, 3};
  PageContent out;
  write_ink(out, ink_page(s, 600, 800, 2, 0));
  const auto ops = parse(out.operators());
  EXPECT_EQ(numbers_of(ops, "w"), (std::vector<std::vector<float>>{{1.5f}}));
  EXPECT_EQ(numbers_of(ops, "l"), (std::vector<std::vector<float>>{{300, 400}, {600, 0}}));
  EXPECT_EQ(numbers_of(ops, "J"), (std::vector<std::vector<float>>{{1}}));
  EXPECT_EQ(out.alphas(), (std::set<uint8_t>{128}));
  EXPECT_NE(out.operators().find("/TslA128 gs"), std::string::npos);
}

TEST(InkExport, VoiceHighlightsAndTexts) {
  sidecar::SidecarState s;
  s.voice_highlights["v"] = model::VoiceHighlightData{"v", "", 0, {{0.5f, 0.5f}}, 1, 10, {0, 0, 255, 255}};
  s.voice_highlights["w"] = model::VoiceHighlightData{"w", "", 0, {{0, 0.5f}, {1, 0.5f}}, 1, 10, {0, 0, 255, 255}};
  s.texts["t"] = model::TextData{"t", "", 0, {0.1f, 0.25f}, "Dolce (p)", {0, 0, 0, 255}, 24};
  const auto ops = parse(write(s, 2));
  EXPECT_FLOAT_EQ(numbers_of(ops, "m")[0][0], 305);  // the dot's radius is size / scale
  EXPECT_EQ(numbers_of(ops, "w"), (std::vector<std::vector<float>>{{10}}));
  EXPECT_EQ(numbers_of(ops, "J").size(), 0u);  // highlights keep the default caps
  EXPECT_EQ(numbers_of(ops, "Td"), (std::vector<std::vector<float>>{{60, 600}}));
  ASSERT_EQ(numbers_of(ops, "Tf").size(), 1u);
  EXPECT_EQ(ops[0].name, "q");
  EXPECT_NE(write(s, 2).find("(Dolce \\(p\\)) Tj"), std::string::npos);
  EXPECT_NE(write(s, 2).find("/TslHelv 12 Tf"), std::string::npos);
}

TEST(InkExport, SlurBowAndArticulation) {
  struct Case {
    float bow;
    bool text_above;
  };
  for (const Case c : {Case{0, false}, Case{0.05f, false}, Case{-0.05f, true}}) {
    sidecar::SidecarState s;
    s.ligados["l"] = model::LigadoData{"l", "", 0, {0.25f, 0.5f}, {0.75f, 0.5f}, c.bow, "H", {0, 0, 0, 255}, 2, 10};
    KnownHelvetica helvetica;
    const auto ops = parse(write(s, 1, 0, &helvetica));
    const auto curve = numbers_of(ops, "c");
    ASSERT_EQ(curve.size(), 1u);
    const float o = -c.bow * 800;
    // The control points make the quadratic through an apex `bow` below the chord's midpoint.
    EXPECT_NEAR(curve[0][1], 400 + 2.0f / 3 * 2 * o, 1e-3);
    EXPECT_FLOAT_EQ(curve[0][4], 450);
    const auto td = numbers_of(ops, "Td");
    ASSERT_EQ(td.size(), 1u);
    const float apex = 400 + o;
    // Centred by the ink's width (0.5 em) and placed by its height (0.8 em) at 10 points.
    EXPECT_NEAR(td[0][0], 300 - 5.0f / 2, 1e-3);
    EXPECT_NEAR(td[0][1], c.text_above ? apex + 4 : apex - 4 - 8, 1e-3) << c.bow;
    // Unmeasured: not centred, and as high as its size.
    const auto bare = numbers_of(parse(write(s)), "Td");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_NEAR(bare[0][0], 300, 1e-3);
    EXPECT_NEAR(bare[0][1], c.text_above ? apex + 4 : apex - 4 - 10, 1e-3) << c.bow;
  }
}

// A text Helvetica cannot show is set in a fallback face and placed by that face's ink, not by
// Helvetica's; an empty barre label goes to the text face when there is one.
TEST(InkExport, TextsArePlacedByTheInkOfTheFaceTheyAreWrittenIn) {
  ArrowFallback faces;
  sidecar::SidecarState s;
  s.ligados["l"] = model::LigadoData{"l", "", 0, {0.25f, 0.5f}, {0.75f, 0.5f}, 0, "\u2192", {0, 0, 0, 255}, 2, 10};
  const auto slur = parse(write(s, 1, 0, &faces));
  const auto td = numbers_of(slur, "Td");
  ASSERT_EQ(td.size(), 1u);
  // The arrow's ink is 1 em each way at 10 points: centred on 300, its top 4 points below 400.
  EXPECT_NEAR(td[0][0], 300 - 5, 1e-3);
  EXPECT_NEAR(td[0][1], 400 - 4 - 10, 1e-3);
  EXPECT_NE(write(s, 1, 0, &faces).find("/TslF1 10 Tf"), std::string::npos);

  sidecar::SidecarState b;
  b.barres["b"] = model::BarreData{"b", "", 0, {0.1f, 0.5f}, {0.2f, 0.5f}, "", {0, 0, 0, 255}, 2};
  const std::string empty_label = write(b, 1, 0, &faces);
  EXPECT_NE(empty_label.find("/TslF0 16 Tf"), std::string::npos) << empty_label;
  EXPECT_EQ(empty_label.find("TslHelv"), std::string::npos) << empty_label;
  const auto label = numbers_of(parse(empty_label), "Td");
  ASSERT_EQ(label.size(), 1u);
  EXPECT_NEAR(label[0][0], 60 - 5, 1e-3);
}

// The export lays a ruler out with the page painter's own ruler layout: with a custom rhythm and
// stored beam overrides its rhythm rails and beams, without a rhythm the plain ruler whatever
// overrides are stored. Every line of that layout is one stroked segment.
TEST(InkExport, MetricRulersTakeThePagePaintersLayout) {
  namespace mr = shared::metric_ruler;
  mr::MetricRulerData r;
  r.id = "r";
  r.start = {0.2f, 0.25f};
  r.end = {0.7f, 0.25f};
  r.size = 12;
  r.config.num_beats = 2;
  const mr::CustomRhythm rhythm{{{mr::NoteValue::Eighth, false, mr::Tuplet::None, false},
                                 {mr::NoteValue::Eighth, false, mr::Tuplet::None, false},
                                 {mr::NoteValue::Quarter, false, mr::Tuplet::None, false},
                                 {mr::NoteValue::Half, false, mr::Tuplet::None, false}},
                                std::nullopt};
  const mr::BeamOverrides split{{{0, false}}, {}};
  struct Case {
    const char* what;
    bool with_rhythm;
  } cases[] = {{"custom rhythm, beams split", true}, {"plain ruler, overrides stored", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sidecar::SidecarState s;
    s.metric_rulers["r"] = r;
    if (c.with_rhythm) s.metric_ruler_rhythms["r"] = rhythm;
    s.metric_ruler_beams["r"] = split;
    const auto ops = parse(write(s, 2));
    const mr::RulerLayout layout = canvas::metric_ruler_painter::metric_ruler_layout(
        r, c.with_rhythm ? std::optional(rhythm) : std::nullopt, split, 300, 6);
    EXPECT_EQ(layout.glyphs.empty(), !c.with_rhythm);
    const auto m = numbers_of(ops, "m"), l = numbers_of(ops, "l");
    ASSERT_EQ(m.size(), layout.lines.size());
    ASSERT_EQ(l.size(), layout.lines.size());
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_NEAR(m[i][0], 120 + layout.lines[i].from[0], 1e-3);
      EXPECT_NEAR(m[i][1], 800 - (200 + layout.lines[i].from[1]), 1e-3);
      EXPECT_NEAR(l[i][0], 120 + layout.lines[i].to[0], 1e-3);
      EXPECT_NEAR(l[i][1], 800 - (200 + layout.lines[i].to[1]), 1e-3);
    }
  }
}

// A metric ruler is exported along its line, from its smaller x at its start's height, as the
// page draws it: each line of its layout one stroked segment, sizes divided by the ink scale.
TEST(InkExport, MetricRulersAlongTheirLine) {
  namespace mr = shared::metric_ruler;
  sidecar::SidecarState s;
  mr::MetricRulerData r;
  r.id = "r";
  r.start = {0.7f, 0.25f};
  r.end = {0.2f, 0.25f};
  r.size = 12;
  s.metric_rulers["r"] = r;
  mr::MetricRulerData elsewhere = r;
  elsewhere.id = "o";
  elsewhere.page_index = 1;
  s.metric_rulers["o"] = elsewhere;
  const auto ops = parse(write(s, 2));
  const mr::RulerLayout layout = mr::layout(r.config, 300, 6);
  ASSERT_FALSE(layout.lines.empty());
  const auto m = numbers_of(ops, "m"), l = numbers_of(ops, "l");
  ASSERT_EQ(m.size(), layout.lines.size());
  ASSERT_EQ(l.size(), layout.lines.size());
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const auto& line = layout.lines[i];
    EXPECT_NEAR(m[i][0], 120 + line.from[0], 1e-3);
    EXPECT_NEAR(m[i][1], 800 - (200 + line.from[1]), 1e-3);
    EXPECT_NEAR(l[i][0], 120 + line.to[0], 1e-3);
    EXPECT_NEAR(l[i][1], 800 - (200 + line.to[1]), 1e-3);
  }
}

// Each line of a ruler is stroked in the colour of its tone: the ruler's own for ink, and the fixed
// guide, upper-rail, lower-rail and shared-tick colours; a counting label hangs centred below its
// anchor by its ink (0.5 em wide, 0.8 em high here), and a line's width is the layout's own.
TEST(InkExport, MetricRulerTonesAndHangingLabels) {
  namespace mr = shared::metric_ruler;
  const Rgba ink{10, 20, 30, 255};
  const auto stroke_colours = [](const std::vector<Op>& ops) {
    std::vector<std::vector<std::string>> out;
    for (const auto& op : ops)
      if (op.name == "RG") out.push_back(op.args);
    return out;
  };
  const auto channels = [](const Rgba& c) {
    std::vector<std::string> out;
    for (int k = 0; k < 3; ++k) out.push_back(shared::pdf_writer::pdf_number(static_cast<float>(c[k]) / 255.0f));
    return out;
  };
  const std::pair<mr::LineTone, Rgba> tones[] = {{mr::LineTone::Ink, ink},
                                                 {mr::LineTone::Guide, {196, 187, 181, 255}},
                                                 {mr::LineTone::Upper, {77, 150, 255, 255}},
                                                 {mr::LineTone::Lower, {232, 168, 56, 255}},
                                                 {mr::LineTone::Shared, {220, 20, 60, 255}}};
  mr::MetricRulerData r;
  r.id = "r";
  r.start = {0.2f, 0.25f};
  r.end = {0.7f, 0.25f};
  r.size = 12;
  r.color = ink;
  r.config.num_beats = 3;
  r.config.polyrhythm = mr::PolyrhythmRatio{3, 2};
  r.config.hemiola = true;
  sidecar::SidecarState s;
  s.metric_rulers["r"] = r;
  const auto ops = parse(write(s));
  const mr::RulerLayout layout = canvas::metric_ruler_painter::metric_ruler_layout(r, std::nullopt, std::nullopt, 300, 12);
  const auto colours = stroke_colours(ops);
  ASSERT_EQ(colours.size(), layout.lines.size());
  std::set<mr::LineTone> met;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const auto tone = layout.lines[i].tone;
    met.insert(tone);
    for (const auto& [t, c] : tones) {
      if (t == tone) {
        EXPECT_EQ(colours[i], channels(c)) << "line " << i;
      }
    }
  }
  EXPECT_EQ(met.size(), 5u) << "every tone is drawn by this ruler";
  const auto widths = numbers_of(ops, "w");
  ASSERT_EQ(widths.size(), layout.lines.size());
  for (std::size_t i = 0; i < layout.lines.size(); ++i) EXPECT_FLOAT_EQ(widths[i][0], layout.lines[i].width);

  // A plain ruler with its counting labels: each hangs centred below its anchor.
  r.config = mr::MetricRulerConfig{};
  r.config.num_beats = 2;
  r.config.show_labels = true;
  s.metric_rulers["r"] = r;
  KnownHelvetica helvetica;
  const auto labelled = parse(write(s, 1, 0, &helvetica));
  const mr::RulerLayout plain = canvas::metric_ruler_painter::metric_ruler_layout(r, std::nullopt, std::nullopt, 300, 12);
  ASSERT_FALSE(plain.texts.empty());
  const auto td = numbers_of(labelled, "Td");
  ASSERT_EQ(td.size(), plain.texts.size());
  for (std::size_t i = 0; i < plain.texts.size(); ++i) {
    const auto& t = plain.texts[i];
    ASSERT_FALSE(t.anchor_left);
    EXPECT_NEAR(td[i][0], 120 + t.pos[0] - 0.5f * t.size / 2, 1e-3) << t.text;
    EXPECT_NEAR(td[i][1], 800 - (200 + t.pos[1]) - 0.8f * t.size, 1e-3) << t.text;
  }
}
