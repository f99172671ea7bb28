// Corrections of printed notes stored in the sidecar, carried through the annotated PDF export
// and into the fixes the MusicXML export applies: a score engraved by LilyPond with a patch of
// every operation, saved beside it, loaded back and exported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/src/export/annotated_export.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client;
namespace sp = shared::score_patch;
namespace eng = shared::score_patch_engine;
namespace notation = score_reader::notation;
using test_support::require_tool;
using test_support::run_tool;

std::filesystem::path scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-export-patches-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<notation::PageNotation> read_each_page(const std::vector<uint8_t>& bytes) {
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(score) << score.error();
  return score_reader::page_reading::read_pages(score->page_count(), [&](std::size_t i) { return score->page(i); });
}

struct Staff {
  float ss = 0, ssx = 0, top = 0;
};
Staff staff_of(const notation::PageNotation& page) {
  const auto& s = page.staves.at(0);
  const float ss = (s.bottom - s.top) / 4;
  return {ss, ss * page.size_pts.second / page.size_pts.first, s.top};
}

// A patch on a printed head: the glyph drawn `steps` staff steps up, a white-out `reach` staff
// spaces above and below the head.
sp::ScorePatch on_head(const std::string& id, const Staff& st, notation::Point head, sp::PatchOperation op,
                       sp::GlyphType glyph, int steps, float reach, uint64_t measure) {
  sp::ScorePatch p;
  p.patch_id = id;
  p.measure_index = measure;
  p.bar_number = measure + 1;
  p.operation = std::move(op);
  p.glyph_type = std::move(glyph);
  p.staff_space = st.ss;
  p.staff_top = st.top;
  p.head_center = std::array<float, 2>{head.first, head.second};
  p.glyph_origin = {head.first - 0.59f * st.ssx, head.second - float(steps) * st.ss / 2};
  p.bounding_box = {head.first - 0.59f * st.ssx, head.second - st.ss / 2, 1.18f * st.ssx, st.ss};
  if (reach > 0)
    p.mask = sp::RectF32{head.first - 0.8f * st.ssx, head.second - reach * st.ss, 1.6f * st.ssx, 2 * reach * st.ss};
  return p;
}

TEST(AnnotatedExportPatches, StoredCorrectionsAreBurntIntoTheExportAndReadBack) {
  for (const char* tool : {"lilypond", "qpdf", "pdftoppm", "mutool", "compare"}) ASSERT_TRUE(require_tool(tool));
  const auto dir = scratch();
  const auto engraved = test_support::engraved("score",
                                                "\\version \"2.24.0\"\n\\header { tagline = ##f }\n"
                                                "\\score { { \\clef treble \\time 4/4 c'4 e'4 g'4 c''4 | d'4 f'4 a'4 d''4 }"
                                                " \\layout { } \\midi { } }\n");
  ASSERT_EQ(engraved.run.status, 0) << engraved.run.err;
  // The notes are kept beside the PDF: a copy of the engraving of this test's own.
  std::filesystem::copy_file(engraved.prefix.string() + ".pdf", dir / "score.pdf",
                             std::filesystem::copy_options::overwrite_existing);
  const auto pdf = read_bytes(dir / "score.pdf");
  const auto pages = read_each_page(pdf);
  const auto* one = notation::reading_of(pages.at(0).measures.at(0).music);
  const auto* two = notation::reading_of(pages.at(0).measures.at(1).music);
  ASSERT_TRUE(one && two);
  ASSERT_EQ(one->notes.size(), 4u);
  ASSERT_EQ(two->notes.size(), 4u);
  const Staff st = staff_of(pages[0]);

  // A patch of every operation.
  sidecar::SidecarState state;
  auto keep = [&](sp::ScorePatch p) { state.score_patches[p.patch_id] = p; };
  sp::ScorePatch moved = on_head("move", st, one->heads[1], sp::ReplaceNotehead{}, sp::NoteHeadBlack{}, 2, 0.7f, 0);
  moved.pitch_offset_semitones = 3;  // E to G
  keep(moved);
  // The moved note made a half note, the last note of the bar erased: the bar still fills.
  keep(on_head("length", st, one->heads[1], sp::SetLength{{1, 2}}, sp::NoteHeadBlack{}, 0, 0, 0));
  keep(on_head("erase", st, one->heads[3], sp::WhiteoutErase{}, sp::NoteHeadBlack{}, 0, 4, 0));
  sp::ScorePatch sharp = on_head("sharp", st, two->heads[0], sp::ReplaceAccidental{}, sp::Sharp{}, 0, 0, 1);
  sharp.glyph_origin[0] = two->heads[0].first - 2 * st.ssx;
  sharp.pitch_offset_semitones = 1;
  keep(sharp);
  sp::ScorePatch fingering =
      on_head("fingering", st, two->heads[1], sp::InsertFingering{}, sp::FingeringDigit{7}, 0, 0, 1);
  fingering.glyph_origin[1] = st.top - 1.5f * st.ss;
  fingering.head_center.reset();
  keep(fingering);
  // An added high A after the bar's last note, with its stem and two ledger lines.
  const notation::Point added{two->heads[3].first + 3 * st.ssx, st.top - 1.5f * st.ss};
  sp::ScorePatch note = on_head("added", st, added, sp::InsertNote{81, {3, 4}, {1, 4}}, sp::NoteHeadBlack{}, 0, 0, 1);
  note.redraw = {
      {added.first - 0.59f * st.ssx, added.second, added.first - 0.59f * st.ssx, added.second + 3.5f * st.ss}};
  for (const auto& l : eng::ledgers(added.second, st.top, st.ss, added.first - 0.59f * st.ssx, 1.18f * st.ssx, st.ssx))
    note.redraw.push_back(l);
  keep(note);
  keep(on_head("rest", st, {two->heads[3].first + 6 * st.ssx, st.top + 2 * st.ss}, sp::InsertRest{{1, 1}, {1, 4}},
               sp::Rest{4}, 0, 0, 1));
  auto slur =
      eng::slur::build_slur(pages[0], {0, 1, 0, 2}, false, "slur", pages[0].size_pts.first / pages[0].size_pts.second,
                            {two->heads[1].first, two->heads[1].second}, {two->heads[2].first, two->heads[2].second});
  ASSERT_TRUE(slur);
  keep(*slur);
  sp::ScorePatch past = moved;
  past.patch_id = "past";
  past.page_index = 7;
  keep(past);

  // Stored beside the score and read back as they were.
  ASSERT_TRUE(sidecar::save_to_disk(state, dir / "score.pdf"));
  auto loaded = sidecar::load_sidecar(dir / "score.zorv");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->score_patches, state.score_patches);

  const auto out = dir / "exported.pdf";
  auto exported = export_::export_pdf_with_audio_qr(pdf, *loaded, out, {}, export_::default_qr_options(), 1.0f);
  ASSERT_TRUE(exported) << exported.error();
  auto check = run_tool({"qpdf", "--check", out.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  // Poppler and MuPDF draw the corrected page alike.
  auto a = run_tool({"pdftoppm", "-r", "100", "-gray", "-singlefile", out.string(), (dir / "poppler").string()});
  ASSERT_EQ(a.status, 0) << a.err;
  auto b = run_tool(
      {"mutool", "draw", "-q", "-r", "100", "-c", "gray", "-o", (dir / "mupdf.pgm").string(), out.string(), "1"});
  ASSERT_EQ(b.status, 0) << b.err;
  auto diff = run_tool({"compare", "-metric", "AE", "-fuzz", "30%", (dir / "poppler.pgm").string(),
                        (dir / "mupdf.pgm").string(), "null:"});
  EXPECT_LT(std::stod(diff.err), 0.002 * 827 * 1169) << diff.err;

  // Read again page by page from the drawn page itself: the erased C is gone, the E, moved to G,
  // is read from the head drawn there, and the D from the sharp drawn before it.
  const auto again = read_each_page(read_bytes(out));
  auto page_notes = [&](std::size_t bar) {
    const notation::Measure& m = again.at(0).measures.at(bar);
    std::vector<uint8_t> heard;
    if (const auto* r = notation::reading_of(m.music))
      for (const auto& n : r->notes) heard.push_back(n.midi);
    else if (m.partial)
      for (const auto& n : m.partial->notes) heard.push_back(n.midi);
    return heard;
  };
  EXPECT_EQ(page_notes(0), (std::vector<uint8_t>{60, 67, 67}));
  EXPECT_EQ(page_notes(1), (std::vector<uint8_t>{63, 65, 69, 74}));

  // The fixes the MusicXML export takes: the E sounds as G and lasts a half, the last C is gone;
  // the added A is in the second bar, whose D is sharp.
  std::vector<sp::ScorePatch> patches;
  for (const auto& [id, p] : loaded->score_patches) patches.push_back(p);
  const auto edits = eng::page_fixes(pages, patches);
  auto bar = score_reader::musicxml::as_left(pages, 0, 0, edits);
  ASSERT_TRUE(bar);
  std::vector<uint8_t> heard;
  for (const auto& n : bar->notes) heard.push_back(n.midi);
  EXPECT_EQ(heard, (std::vector<uint8_t>{60, 67, 67}));
  EXPECT_EQ(bar->notes[1].dur, score_reader::Frac::make(1, 2));
  auto second = score_reader::musicxml::as_left(pages, 0, 1, edits);
  ASSERT_TRUE(second);
  heard.clear();
  for (const auto& n : second->notes) heard.push_back(n.midi);
  EXPECT_EQ(heard, (std::vector<uint8_t>{63, 65, 69, 74, 81}));
}

}  // namespace
