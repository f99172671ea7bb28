// A page engraved by LilyPond, transposed up a tone, its new ink painted by the board's
// transposed-notation layer in a real window under a virtual X screen (the page's paper white,
// the board behind it in each theme), read back and compared with the pictures kept in
// canvas_transposed_screen/ beside this file (made by this program with
// CANVAS_TRANSPOSED_SCREEN_WRITE=1). A picture matches when at most 0.01 % of its pixels differ by
// more than 24 in a channel.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/transposed_page.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_pictures.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace {

namespace paint = client::canvas::paint;
namespace th = client::theme;
namespace st = shared::score_transpose;

const theme_pictures::Program kProgram{"canvas_transposed_screen", "CANVAS_TRANSPOSED_SCREEN_WRITE", 760, 200};

// Beamed eighths and sixteenths, a chord with accidentals, a dotted note, ledger lines, ties and
// a slur, then a bar longer than its meter that stays as printed, tinted.
std::optional<st::TransposedPage> transposed_lilypond_page() {
  const auto dir = std::filesystem::temp_directory_path() / ("tessaline-transposed-screen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "page.ly")
      << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\paper { indent = 0 ragged-right = ##t }\n"
      << "\\score { \\relative c'' { \\time 4/4 c8 d e f g16 a b c d c b a | <bes, des>4 f'4. e8 d4 ~ | "
      << "d4 a,, c'' ( b ) | \\cadenzaOn c4 d e f g \\cadenzaOff \\bar \"|.\" } \\layout { } }\n";
  const std::string command = "lilypond -s -o '" + (dir / "page").string() + "' '" + (dir / "page.ly").string() + "'";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream f(dir / "page.pdf", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  std::filesystem::remove_all(dir);
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  if (!score || score->page_count() == 0) return std::nullopt;
  const auto pages =
      score_reader::page_reading::read_pages(score->page_count(), [&](std::size_t i) { return score->page(i); });
  return st::transpose_page_with(pages[0], st::page_print_of(*score, 0), false, 2, {});
}

// The top of the page, 595 points wide, at 1.7 times its size.
paint::PagePlacement placement() {
  paint::PagePlacement p;
  p.scale = 1.7f;
  p.page_rect = th::Rect{{-80, -20}, {-80 + 595 * 1.7f, -20 + 842 * 1.7f}};
  p.visible = th::Rect{{0, 0}, {760, 200}};
  return p;
}

struct TransposedScreen : theme_pictures::ThemesApp {
  std::optional<st::TransposedPage> page = transposed_lilypond_page();
  using ThemesApp::ThemesApp;
  void draw(th::AppTheme theme) override {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled({0, 0}, {760, 200}, th::to_toolkit(th::tokens_for(theme).inset));
    const paint::PagePlacement at = placement();
    th::paint(dl, th::Shapes{th::RectShape{at.page_rect, 0, th::kWhite, {}}});
    if (!page) return;  // an empty page fails the comparison
    paint::MarkupInput in;
    in.placement = at;
    in.hooks[4] = [&](paint::LayerContext& ctx) {
      const th::FontSet* fonts = th::current_fonts();
      paint::GlyphPainter glyphs = paint::outline_glyph_painter(ctx.out.shapes, fonts && fonts->smufl);
      paint::paint_transposed_page(ctx, *page, glyphs);
    };
    th::paint(dl, paint::paint_page_markups(in).shapes);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<TransposedScreen>(argc, argv, kProgram, "client/tests/canvas_transposed_screen");
}
