// Writes the glyph prints table from music fonts (OpenType CFF files, named after the file:
// "emmentaler-20.otf" is "Emmentaler-20"; MusiXTeX's Type 1 files, "musix20.pfb" is
// "TeX-musix20", each glyph at its code) and from PDFs whose music fonts name their glyphs:
// every glyph the ordinary rules identify gets a line with its outline's print, how it is shown
// (code, character, glyph name) and its symbol, under its font's name. A font read from a file is
// not read again from the PDFs. The output is the text of score_reader/src/symbols/glyph_prints.inc.
//   tessaline_glyph_prints font.otf|font.pfb ... file.pdf ... > glyph_prints.inc
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/type1.hpp"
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
  std::set<std::string> from_files;
  auto add = [&](const primitives::MusicGlyph& glyph, uint64_t print) {
    std::string text = symbols::classify_glyph(glyph).text();
    auto k = std::find(texts.begin(), texts.end(), text);
    if (k == texts.end()) return;
    std::string key =
        fmt::format("{}|{}|{}", glyph.code, glyph.unicode == 0xFFFFFFFFu ? "" : fmt::format("{:04X}", glyph.unicode),
                    glyph.name.value_or(""));
    fonts[glyph.font].emplace(print, Line{key, std::size_t(k - texts.begin())});
  };
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    std::string path = argv[a];
    if (path.ends_with(".otf")) {
      auto cff = pdf::fonts::Cff::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
      if (!cff) {
        std::fprintf(stderr, "%s: no CFF outlines\n", argv[a]);
        return 1;
      }
      std::string stem = path.substr(path.find_last_of('/') + 1);
      stem = stem.substr(0, stem.size() - 4);
      // "emmentaler-brace" → "Emmentaler-Brace"
      for (std::size_t i = 0; i < stem.size(); ++i)
        if (i == 0 || stem[i - 1] == '-') stem[i] = char(std::toupper(static_cast<unsigned char>(stem[i])));
      from_files.insert(stem);
      for (uint16_t gid = 1; gid < cff->glyph_count(); ++gid) {
        auto name = cff->sid_name(cff->charset(gid));
        auto outline = cff->glyph(gid);
        if (!name || !outline) continue;
        primitives::MusicGlyph g;
        g.font = stem;
        g.name = std::string(*name);
        if (name->starts_with("uni"))
          if (auto c = symbols::glyph_name_char(*name)) g.unicode = *c;
        add(g, pdf::fonts::glyph_print(*outline));
      }
      continue;
    }
    if (path.ends_with(".pfb")) {
      auto t1 = pdf::fonts::Type1::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
      if (!t1) {
        std::fprintf(stderr, "%s: no Type 1 program\n", argv[a]);
        return 1;
      }
      std::string stem = path.substr(path.find_last_of('/') + 1);
      stem = "TeX-" + stem.substr(0, stem.size() - 4);
      from_files.insert(stem);
      // The MusiXTeX tables name a glyph by its code; the program's encoding gives its name.
      for (uint32_t code = 0; code < 256; ++code) {
        auto name = t1->name_for(uint8_t(code));
        if (!name || *name == ".notdef") continue;
        auto outline = t1->glyph(*name);
        if (!outline) continue;
        primitives::MusicGlyph g;
        g.font = stem;
        g.code = code;
        g.name = *name;
        add(g, pdf::fonts::glyph_print(*outline));
      }
      continue;
    }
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
        if (!prims.glyph_prints[g] || from_files.count(glyph.font)) continue;
        add(glyph, *prims.glyph_prints[g]);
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
