#include "score_reader/src/pdf/support.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "score_reader/src/pdf/content.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"
#include "tests/support/pdf_builder.hpp"

using namespace score_reader::pdf;

TEST(SupportLists, MembershipFlagsAndReferences) {
  auto bytes =
      test_pdf::one_page("", "", {"<< /Type /OCG >>", "<< /Type /OCG >>", "[5 0 R << /Type /OCG >> 6 0 R /Name 3]"});
  auto pdf = ScorePdf::load(bytes);
  ASSERT_TRUE(pdf.has_value());
  Handle arr = pdf->impl().qpdf->getObjectByID(7, 0);
  EXPECT_EQ(hidden_flags(arr, {ObjRef{5, 0}}), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(listed_references(arr), (std::vector<ObjRef>{{5, 0}, {6, 0}}));
  EXPECT_EQ(numbers_of(arr), (std::vector<float>{3}));
}

TEST(SupportLists, TjItemsAndTheLexer) {
  static const char kContent[] =
      "[(A) -120 (B) /N 2.5] TJ (a\\(b\\)\\101\\\n) Tj <41 42 4> Tj /A#20B BDC << /K [1 2] /D << >> >> x "
      "BI /W 1 /H 1 /IM true ID \x00 EI Q";
  ContentLexer lexer(std::string_view(kContent, sizeof kContent - 1));
  Operation op;
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.op, "TJ");
  auto items = tj_items(op.operands[0]);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].is_text);
  EXPECT_EQ(items[0].bytes, "A");
  EXPECT_FALSE(items[1].is_text);
  EXPECT_FLOAT_EQ(items[1].adjust, -120);
  EXPECT_EQ(items[2].bytes, "B");
  EXPECT_FLOAT_EQ(items[3].adjust, 2.5f);
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.operands[0].bytes, "a(b)A");
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.operands[0].bytes, "AB@");
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.op, "BDC");
  EXPECT_EQ(op.operands[0].bytes, "A B");
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.op, "x");
  ASSERT_EQ(op.operands.size(), 1u);
  ASSERT_NE(op.operands[0].get("K"), nullptr);
  EXPECT_EQ(op.operands[0].get("K")->items.size(), 2u);
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.op, "BI");
  EXPECT_EQ(op.operands[0].bytes, std::string(1, '\0'));
  EXPECT_TRUE(one_dot_mask(op.operands[0], op.operands[0].bytes));
  ASSERT_TRUE(lexer.next(op));
  EXPECT_EQ(op.op, "Q");
  EXPECT_FALSE(lexer.next(op));
}

TEST(SupportLists, LexerSurvivesDamage) {
  // The lexer reads a view of the text, so the text must outlive it.
  const std::string damaged = std::string(10000, '[') + " ) ] >> 1 2 m <<< /a";
  ContentLexer lexer(damaged);
  Operation op;
  int ops = 0;
  while (ops < 1000 && lexer.next(op)) ++ops;
  EXPECT_LT(ops, 1000) << "the lexer must come to the end of damaged input";
}

TEST(SupportLists, WordSpansAndSystemEdits) {
  auto spans = word_spans({{0, 0.5f}, {1.2f, 0.9f}}, 10, Matrix{2, 0, 0, 2, 100, 50}, 0, 200);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_FLOAT_EQ(spans[0].first, 0.5f);
  EXPECT_FLOAT_EQ(spans[0].second, 0.55f);
  EXPECT_FLOAT_EQ(spans[1].first, 0.59f);
  EXPECT_FLOAT_EQ(spans[1].second, 0.62f);
  using score_reader::primitives::MergeSystem;
  using score_reader::primitives::SplitSystem;
  auto edits = page_system_edits({{SplitSystem{0, 2}, 1}, {MergeSystem{3}, 0}, {MergeSystem{1}, 1}}, 1);
  EXPECT_EQ(edits, (std::vector<score_reader::primitives::SystemEdit>{SplitSystem{0, 2}, MergeSystem{1}}));
}

TEST(PageJoins, DashedArcs) {
  auto dashes = [](float gap, int n) {
    std::vector<Box> out;
    float x = 10;
    for (int i = 0; i < n; ++i) {
      out.push_back(Box{x, 50, x + 2, 51});
      x += 2 + gap;
    }
    return out;
  };
  auto arcs = dashed_arcs(dashes(2, 3), P{0, 100}, P{200, 100});
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_FLOAT_EQ(arcs[0].left, 10.0f / 200);
  EXPECT_FLOAT_EQ(arcs[0].right, 20.0f / 200);
  EXPECT_FLOAT_EQ(arcs[0].top, 0.49f);
  EXPECT_FLOAT_EQ(arcs[0].bottom, 0.5f);
  EXPECT_FLOAT_EQ(arcs[0].start_y, 0.495f);
  EXPECT_TRUE(dashed_arcs(dashes(3.5f, 3), P{0, 100}, P{200, 100}).empty());
  EXPECT_TRUE(dashed_arcs(dashes(2, 2), P{0, 100}, P{200, 100}).empty());
}

TEST(PageJoins, LilyPondHooks) {
  std::vector<Segment> strokes = {{{10, 50}, {50, 50}}, {{10, 50}, {10, 45}}};
  auto hooks = lilypond_hooks(strokes, P{0, 100}, P{100, 100});
  ASSERT_EQ(hooks.size(), 1u);
  EXPECT_FLOAT_EQ(hooks[0].y, 0.5f);
  EXPECT_FLOAT_EQ(hooks[0].x0, 0.1f);
  EXPECT_FLOAT_EQ(hooks[0].x1, 0.5f);
  EXPECT_FLOAT_EQ(hooks[0].tip_x, 0.1f);
  EXPECT_FLOAT_EQ(hooks[0].tip_y, 0.55f);
  std::vector<Segment> tall = {{{10, 50}, {50, 50}}, {{10, 50}, {10, 38}}};
  EXPECT_TRUE(lilypond_hooks(tall, P{0, 100}, P{100, 100}).empty());
  // Over a quarter and an eighth under a 3 the half is shorter than its hook: 2.6 against 3.5
  // makes a hook, 1.5 against 3.5 does not.
  std::vector<Segment> short_half = {{{10, 50}, {12.6f, 50}}, {{10, 50}, {10, 46.5f}}};
  EXPECT_EQ(lilypond_hooks(short_half, P{0, 100}, P{100, 100}).size(), 1u);
  std::vector<Segment> stub = {{{10, 50}, {11.5f, 50}}, {{10, 50}, {10, 46.5f}}};
  EXPECT_TRUE(lilypond_hooks(stub, P{0, 100}, P{100, 100}).empty());
}

// A tuplet bracket sloped with its notes: each half is a hook at the height of its open end, where
// the bracket breaks for the number, so the two halves stand level across the gap.
TEST(PageJoins, LilyPondHooksOfASlopedBracket) {
  const std::vector<Segment> bracket = {
      {{10, 53}, {10, 50}}, {{80, 49}, {80, 46}}, {{10, 50}, {30, 48}}, {{80, 46}, {60, 48}}};
  auto hooks = lilypond_hooks(bracket, P{0, 100}, P{100, 100});
  ASSERT_EQ(hooks.size(), 2u);
  EXPECT_FLOAT_EQ(hooks[0].y, 0.52f);  // the left half's right end
  EXPECT_FLOAT_EQ(hooks[0].x0, 0.1f);
  EXPECT_FLOAT_EQ(hooks[0].x1, 0.3f);
  EXPECT_FLOAT_EQ(hooks[0].tip_x, 0.1f);
  EXPECT_FLOAT_EQ(hooks[0].tip_y, 0.47f);
  EXPECT_FLOAT_EQ(hooks[1].y, 0.52f);  // the right half's left end
  EXPECT_FLOAT_EQ(hooks[1].x0, 0.6f);
  EXPECT_FLOAT_EQ(hooks[1].x1, 0.8f);
  EXPECT_FLOAT_EQ(hooks[1].tip_x, 0.8f);
  EXPECT_FLOAT_EQ(hooks[1].tip_y, 0.51f);
  // A stroke steeper than one in two meeting a short vertical is no bracket.
  const std::vector<Segment> steep = {{{10, 50}, {10, 47}}, {{10, 50}, {16, 60}}};
  EXPECT_TRUE(lilypond_hooks(steep, P{0, 100}, P{100, 100}).empty());
}

namespace {

// The real the lexer reads for one number token.
double lexed_real(const std::string& token) {
  const std::string content = token + " w";
  ContentLexer lexer(content);
  Operation op;
  if (!lexer.next(op) || op.operands.size() != 1) return std::nan("");
  const Obj& o = op.operands[0];
  return o.kind == Obj::Kind::Int ? double(o.integer) : o.real;
}

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

}  // namespace

// Reals are the nearest double to their decimal, as the C library reads them: short ones by the
// lexer's own reading, the others by a full conversion.
TEST(ContentNumbers, RealsAreTheNearestDouble) {
  for (const char* token : {"0.1", "-0.0", "3.14159", ".5", "-.25", "5.", "+2.5", "0.3", "-1040.25",
                            "123456789012345.0", "0.123456789012345", "1234567890123456.5", "9007199254740993.0",
                            "0.0000000000000000000001", "0.00000000000000000000001", "000000000000000000012.5",
                            "1.2.3", "-", ".", "-.", "+"}) {
    std::string plain = token;
    if (plain[0] == '+') plain.erase(0, 1);
    EXPECT_EQ(bits(lexed_real(token)), bits(std::strtod(plain.c_str(), nullptr))) << token;
  }
  // Many decimals of every length and point position, against the C library.
  uint64_t seed = 0x9E3779B97F4A7C15u;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + int(next() % 17);
    std::string t = (next() & 1) ? "-" : "";
    const int point = int(next() % uint64_t(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += char('0' + next() % 10);
    }
    if (point == digits) t += '.';
    ASSERT_EQ(bits(lexed_real(t)), bits(std::strtod(t.c_str(), nullptr))) << t;
  }
}

namespace {

std::string deflated(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
  out.resize(size);
  return out;
}

// qpdf's own reading of a stream's data: its bytes fully decoded, or nothing when it fails.
std::optional<std::string> qpdf_decoded(Handle stream) {
  try {
    auto buffer = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// Streams decode to the bytes qpdf's decoder gives, whether they are read here or handed to it.
TEST(StreamDecoding, BytesAreQpdfsOwn) {
  for (const char* name : {"abcm2ps-two-pages.pdf", "lilypond-ten-pages.pdf", "musescore-tune.pdf"}) {
    auto pdf = ScorePdf::load(test_pdf::read_file(test_pdf::fixture(name)));
    ASSERT_TRUE(pdf.has_value()) << name;
    int streams = 0;
    for (Handle o : pdf->impl().qpdf->getAllObjects()) {
      if (!o.isStream()) continue;
      ++streams;
      bool over = true;
      EXPECT_EQ(decode_stream(o, kContentLimit, &over), qpdf_decoded(o)) << name << " object " << o.getObjectID();
      EXPECT_FALSE(over);
    }
    EXPECT_GT(streams, 1) << name;
  }
  const std::string text = "q 1 0 0 1 10 10 cm 0 0 50 20 re f Q\n";
  const std::string packed = deflated(text);
  // Objects 5 to 10.
  auto bytes = test_pdf::one_page("", "", {test_pdf::stream(packed, "/Filter /FlateDecode"),
                                test_pdf::stream(packed, "/Filter [/FlateDecode]"), test_pdf::stream(text),
                                test_pdf::stream(packed.substr(0, packed.size() - 6), "/Filter /FlateDecode"),
                                test_pdf::stream(packed + "garbage", "/Filter /FlateDecode"),
                                test_pdf::stream("not deflated at all", "/Filter /FlateDecode")});
  auto pdf = ScorePdf::load(bytes);
  ASSERT_TRUE(pdf.has_value());
  QPDF& q = *pdf->impl().qpdf;
  for (int id = 5; id <= 7; ++id) EXPECT_EQ(decode_stream(q.getObjectByID(id, 0), kContentLimit), text) << id;
  // Damaged data: a cut end, bytes after the end, no deflated data.
  for (int id = 8; id <= 10; ++id)
    EXPECT_EQ(decode_stream(q.getObjectByID(id, 0), kContentLimit), qpdf_decoded(q.getObjectByID(id, 0))) << id;
  // Past the limit, deflated or stored: nothing, and the limit said.
  for (int id = 5; id <= 7; ++id) {
    bool over = false;
    EXPECT_FALSE(decode_stream(q.getObjectByID(id, 0), text.size() - 1, &over).has_value()) << id;
    EXPECT_TRUE(over) << id;
    EXPECT_EQ(decode_stream(q.getObjectByID(id, 0), text.size(), &over), text) << id;
    EXPECT_FALSE(over) << id;
  }
}

// A filter key whose value is null counts as absent, as qpdf counts it; parameters or an external
// file leave the stream to qpdf's decoder.
TEST(StreamDecoding, NullFilterKeysReadAsAbsent) {
  const std::string text = "0 0 m 10 10 l S\n";
  const std::string packed = deflated(text);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {text, "/Filter null"},
      {text, "/DecodeParms null /F null"},
      {packed, "/Filter /FlateDecode /DecodeParms null"},
      {packed, "/Filter [/FlateDecode] /F null"},
      {packed, "/Filter /FlateDecode /DecodeParms << /Predictor 1 >>"},
      {packed, "/Filter /FlateDecode /DecodeParms [null]"},
      {text, "/Filter []"},
  };
  std::vector<std::string> objects;
  for (const auto& [data, keys] : cases) objects.push_back(test_pdf::stream(data, keys));
  auto pdf = ScorePdf::load(test_pdf::one_page("", "", objects));
  ASSERT_TRUE(pdf.has_value());
  QPDF& q = *pdf->impl().qpdf;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Handle s = q.getObjectByID(int(5 + i), 0);
    const auto ours = decode_stream(s, kContentLimit);
    EXPECT_EQ(ours, qpdf_decoded(s)) << cases[i].second;
    if (i < 5) {
      EXPECT_EQ(ours, text) << cases[i].second;
    }
  }
}
