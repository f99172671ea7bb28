// Measures the ink of every stamped glyph in the fonts the painters draw it with, and writes the
// hit-box ratios (half the ink's width and height over the stamp's size) as the rows of the one
// C++ table the hit tests look up. The rows measured once before, with the faces of that time,
// keep their values; they are written as they are and marked "kept".
//
//   measure_glyph_ratios OUT.inc NAME=PATH...   (the faces by name; each family tries them in its
//                                               own fallback order)
//   measure_glyph_ratios --list                 (key, text, size factor and family of every row)
//
// Each character takes the first face of its family that maps it; a text's ink box is the union
// of its glyphs' outline boxes laid along their advances, unhinted, in font units.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace {

struct Face {
  std::string name;
  FT_Face face = nullptr;
};

FT_Library g_lib;
std::map<std::string, Face> g_faces;

std::vector<char32_t> code_points(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + std::size_t(k) < s.size(); ++k) c = (c << 6) | (s[i + std::size_t(k)] & 0x3F);
    out.push_back(c);
    i += std::size_t(n);
  }
  return out;
}

// Half the ink's width and height in ems; none when a character is in no face of the family.
std::optional<std::pair<double, double>> ink(const std::vector<std::string>& family, const std::string& text) {
  double pen = 0, x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
  for (char32_t c : code_points(text)) {
    FT_Face face = nullptr;
    FT_UInt index = 0;
    for (const auto& name : family) {
      auto it = g_faces.find(name);
      if (it == g_faces.end()) continue;
      index = FT_Get_Char_Index(it->second.face, c);
      if (index) {
        face = it->second.face;
        break;
      }
    }
    if (!face) return std::nullopt;
    FT_Set_Char_Size(face, 0, 1000 * 64, 72, 72);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return std::nullopt;
    const FT_Outline& o = face->glyph->outline;
    if (o.n_points > 0) {
      FT_BBox bb;
      FT_Outline_Get_CBox(&o, &bb);
      x0 = std::min(x0, pen + bb.xMin / 64.0), x1 = std::max(x1, pen + bb.xMax / 64.0);
      y0 = std::min(y0, bb.yMin / 64.0), y1 = std::max(y1, bb.yMax / 64.0);
    }
    pen += face->glyph->advance.x / 64.0;
  }
  if (x1 < x0) return std::pair{0.0, 0.0};
  return std::pair{(x1 - x0) / 2000.0, (y1 - y0) / 2000.0};
}

// The rows measured once and kept as they were: the table holds these values, not the new ones.
struct Kept {
  const char* key;
  double half_width;
  double half_height;
};
constexpr Kept kKept[] = {
    {"zorv:P", 0.223f, 0.358f},
    {"zorv:I", 0.053f, 0.363f},
    {"zorv:M", 0.35f, 0.265f},
    {"zorv:A", 0.193f, 0.273f},
    {"zorv:X", 0.278f, 0.348f},
    {"lh:F1", 0.125f, 0.348f},
    {"lh:F0", 0.225f, 0.363f},
    {"string:X", 0.333f, 0.418f},
    {"accidental:Sharp", 0.115f, 0.38f},
    {"accidental:Flat", 0.103f, 0.335f},
    {"accidental:Natural", 0.093f, 0.358f},
    {"notation:Staccato", 0.058f, 0.058f},
    {"notation:Tenuto", 0.503f, 0.03f},
    {"notation:Fermata", 0.333f, 0.178f},
    {"notation:Arpeggio", 0.075f, 0.49f},
    {"notation:HalfNoteUp", 0.173f, 0.515f},
    {"notation:WholeRest", 0.143f, 0.075f},
    {"notation:DynamicPPP", 0.758f, 0.273f},
    {"notation:PocoAPoco", 1.614f, 0.218f},
    {"piano:1", 0.1f, 0.278f},
    {"piano:(1)", 0.41f, 0.39f},
    {"piano:R1", 0.355f, 0.28f},
    {"piano:(R1)", 0.658f, 0.39f},
    {"piano:L1", 0.308f, 0.278f},
    {"piano:(L1)", 0.61f, 0.39f},
    {"piano:2", 0.165f, 0.285f},
    {"piano:(2)", 0.41f, 0.39f},
    {"piano:R2", 0.405f, 0.285f},
    {"piano:(R2)", 0.658f, 0.39f},
    {"piano:L2", 0.358f, 0.285f},
    {"piano:(L2)", 0.61f, 0.39f},
    {"piano:3", 0.168f, 0.293f},
    {"piano:(3)", 0.41f, 0.39f},
    {"piano:R3", 0.405f, 0.293f},
    {"piano:(R3)", 0.658f, 0.39f},
    {"piano:L3", 0.358f, 0.293f},
    {"piano:(L3)", 0.61f, 0.39f},
    {"piano:4", 0.19f, 0.278f},
    {"piano:(4)", 0.41f, 0.39f},
    {"piano:R4", 0.42f, 0.28f},
    {"piano:(R4)", 0.658f, 0.39f},
    {"piano:L4", 0.373f, 0.278f},
    {"piano:(L4)", 0.61f, 0.39f},
    {"piano:5", 0.168f, 0.285f},
    {"piano:(5)", 0.41f, 0.39f},
    {"piano:R5", 0.408f, 0.288f},
    {"piano:(R5)", 0.658f, 0.39f},
    {"piano:L5", 0.36f, 0.285f},
    {"piano:(L5)", 0.61f, 0.39f},
    {"piano:\U0001D1AE", 0.638f, 0.37f},
    {"piano:\U0001D1AF", 0.29f, 0.283f},
    {"piano:U.C.", 0.45f, 0.2f},
    {"piano:T.C.", 0.433f, 0.2f},
    {"piano:Sost.", 0.568f, 0.2f},
    {"violin:\U0001D112", 0.093f, 0.153f},
    {"violin:Fr.", 0.3f, 0.215f},
    {"violin:Pt.", 0.325f, 0.218f},
    {"violin:\u00bd Pos.", 0.778f, 0.198f},
    {"violin:I\u00aa", 0.173f, 0.248f},
    {"violin:II\u00aa", 0.26f, 0.248f},
    {"violin:III\u00aa", 0.348f, 0.248f},
    {"violin:IV\u00aa", 0.39f, 0.248f},
    {"violin:V\u00aa", 0.33f, 0.248f},
    {"violin:VI\u00aa", 0.418f, 0.248f},
    {"violin:VII\u00aa", 0.505f, 0.248f},
    {"violin:I", 0.02f, 0.175f},
    {"violin:II", 0.083f, 0.175f},
    {"violin:III", 0.145f, 0.175f},
    {"violin:IV", 0.198f, 0.175f},
    {"violin:sul G", 0.558f, 0.22f},
    {"violin:sul D", 0.573f, 0.22f},
    {"violin:sul A", 0.57f, 0.22f},
    {"violin:sul E", 0.538f, 0.22f},
    {"violin:+", 0.228f, 0.248f},
    {"violin:col legno", 1.08f, 0.268f},
    {"violin:ricochet", 0.965f, 0.22f},
    {"violin:con sord.", 1.078f, 0.22f},
    {"violin:senza sord.", 1.33f, 0.22f},
};

std::optional<std::pair<double, double>> kept(const std::string& key) {
  for (const Kept& k : kKept)
    if (key == k.key) return std::pair{k.half_width, k.half_height};
  return std::nullopt;
}

struct Row {
  std::string key;
  std::string text;
  double factor;
  int family;  // 0 proportional, 1 music, 2 serif
};

std::vector<Row> rows() {
  std::vector<Row> out;
  const std::pair<const char*, const char*> zorv[] = {{"P", "p"}, {"I", "i"}, {"M", "m"}, {"A", "a"}, {"X", "X"}};
  for (auto [k, t] : zorv) out.push_back({std::string("zorv:") + k, t, 1.0, 0});
  const std::pair<const char*, const char*> lh[] = {{"F1", "1"}, {"F2", "2"}, {"F3", "3"},
                                                    {"F4", "4"}, {"F0", "0"}, {"X", "X"}};
  for (auto [k, t] : lh) out.push_back({std::string("lh:") + k, t, 1.0, 0});
  out.push_back({"string:X", "X", 1.2, 0});
  out.push_back({"accidental:Sharp", "\u266F", 1.0, 0});
  out.push_back({"accidental:Flat", "\u266D", 1.0, 0});
  out.push_back({"accidental:Natural", "\u266E", 1.0, 0});
  for (int f = 1; f <= 5; ++f) {
    const std::string d = std::to_string(f);
    for (const std::string& t : {d, "(" + d + ")", "R" + d, "(R" + d + ")", "L" + d, "(L" + d + ")"}) {
      out.push_back({"piano:" + t, t, 0.8, 0});
    }
  }
  for (const char* t : {"\U0001D1AE", "\U0001D1AF"}) out.push_back({std::string("piano:") + t, t, 1.6, 0});
  for (const char* t : {"U.C.", "T.C.", "Sost."}) out.push_back({std::string("piano:") + t, t, 0.55, 0});
  const std::pair<const char*, double> violin[] = {
      {"\U0001D112", 1.0}, {"Fr.", 0.6},       {"Pt.", 0.6},        {"\u00BD Pos.", 0.55}, {"I\u00AA", 0.7},
      {"II\u00AA", 0.7},   {"III\u00AA", 0.7}, {"IV\u00AA", 0.7},   {"V\u00AA", 0.7},      {"VI\u00AA", 0.7},
      {"VII\u00AA", 0.7},  {"I", 0.5},         {"II", 0.5},         {"III", 0.5},          {"IV", 0.5},
      {"sul G", 0.55},     {"sul D", 0.55},    {"sul A", 0.55},     {"sul E", 0.55},       {"+", 1.0},
      {"col legno", 0.55}, {"ricochet", 0.55}, {"con sord.", 0.55}, {"senza sord.", 0.55}};
  for (auto [t, f] : violin) out.push_back({std::string("violin:") + t, t, f, 0});
  using shared::notation_stamp::NotationSymbol;
  for (std::size_t i = 0; i < base::enum_count<NotationSymbol>(); ++i) {
    const auto& info = shared::notation_stamp::info(NotationSymbol(i));
    const int family = info.font == shared::notation_stamp::SymbolFont::Music    ? 1
                       : info.font == shared::notation_stamp::SymbolFont::Italic ? 2
                                                                                 : 0;
    out.push_back({"notation:" + std::string(info.name), std::string(info.glyph), info.scale, family});
  }
  return out;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (const Row& r : rows()) std::printf("%s\t%s\t%.3f\t%d\n", r.key.c_str(), r.text.c_str(), r.factor, r.family);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_glyph_ratios OUT.inc NAME=PATH...\n");
    return 2;
  }
  FT_Init_FreeType(&g_lib);
  std::vector<std::string> order;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    Face f{arg.substr(0, eq)};
    if (FT_New_Face(g_lib, arg.substr(eq + 1).c_str(), 0, &f.face)) {
      std::fprintf(stderr, "cannot read %s\n", arg.c_str());
      return 1;
    }
    order.push_back(f.name);
    g_faces[f.name] = f;
  }
  const std::vector<std::string> proportional = {"UbuntuLight",    "UbuntuLightExt", "Vazirmatn",
                                                 "NotoSansArabic", "NotoSansHebrew", "NotoMusic"};
  const std::vector<std::string> music = {"Bravura", "NotoMusic"};
  std::vector<std::string> serif = {"EBGaramond"};
  serif.insert(serif.end(), proportional.begin(), proportional.end());
  const std::vector<std::string>* families[] = {&proportional, &music, &serif};
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "// Written by measure_glyph_ratios from the compiled-in fonts and its kept rows; do not edit by hand.\n");
  int missing = 0;
  for (const Row& r : rows()) {
    const auto m = ink(*families[r.family], r.text);
    if (!m) {
      std::fprintf(stderr, "no face has every character of %s\n", r.key.c_str());
      ++missing;
      continue;
    }
    if (const auto k = kept(r.key)) {
      std::fprintf(out, "{\"%s\", %.3ff, %.3ff},  // kept\n", escaped(r.key).c_str(), k->first, k->second);
    } else {
      std::fprintf(out, "{\"%s\", %.3ff, %.3ff},\n", escaped(r.key).c_str(), m->first * r.factor,
                   m->second * r.factor);
    }
  }
  std::fclose(out);
  return missing ? 1 : 0;
}
