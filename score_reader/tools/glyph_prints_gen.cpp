// Writes the glyph prints table from PDFs whose music fonts name their glyphs: every glyph the
// ordinary rules identify gets a line with its outline's print, how the PDF shows it (code,
// character, glyph name) and its symbol, under its font's name. The output is the text of
// score_reader/src/symbols/glyph_prints.inc.
//   tessaline_glyph_prints file.pdf ... > glyph_prints.inc
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/src/symbols/prints.hpp"

namespace {

struct Line {
  std::string key;
  std::size_t symbol;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace score_reader;
  if (argc < 2) {
    std::fprintf(stderr, "Usage: tessaline_glyph_prints file.pdf ...\n");
    return 2;
  }
  const auto& texts = symbols::print_symbol_texts();
  std::map<std::string, std::map<uint64_t, Line>> fonts;
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    auto score = pdf::ScorePdf::load(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!score) {
      std::fprintf(stderr, "%s: %s\n", argv[a], score.error().c_str());
      return 1;
    }
    for (std::size_t i = 0; i < score->page_count(); ++i) {
      // Read with every glyph's outline fetched, so that each known glyph has its print.
      auto prims = score->page_made_by(i, score->producer(), true);
      for (std::size_t g = 0; g < prims.glyphs.size() && g < prims.glyph_prints.size(); ++g) {
        const auto& glyph = prims.glyphs[g];
        if (!prims.glyph_prints[g]) continue;
        std::string text = symbols::classify_glyph(glyph).text();
        auto k = std::find(texts.begin(), texts.end(), text);
        if (k == texts.end()) continue;
        std::string key = fmt::format("{}|{}|{}", glyph.code,
                                      glyph.unicode == 0xFFFFFFFFu ? "" : fmt::format("{:04X}", glyph.unicode),
                                      glyph.name.value_or(""));
        fonts[glyph.font].emplace(*prims.glyph_prints[g], Line{key, std::size_t(k - texts.begin())});
      }
    }
  }
  std::string out = "// The glyph prints table, written by scripts/fixtures/make-glyph-prints; do not edit.\nR\"TABLE(";
  out += "# glyph prints of known music fonts: print, code|unicode|name, symbol number\n";
  for (std::size_t k = 0; k < texts.size(); ++k) out += fmt::format("!{} {}\n", k, texts[k]);
  for (const auto& [font, lines] : fonts) {
    out += "@" + font + "\n";
    for (const auto& [print, line] : lines) out += fmt::format("{:016x} {} {}\n", print, line.key, line.symbol);
  }
  out += ")TABLE\"\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
