#include "score_reader/src/symbols/template_rows.hpp"

#include "score_reader/src/symbols/ink_hex.hpp"

namespace score_reader::symbols::outline {

namespace {

// Out of line: called by each of the few hundred rows below, for a table built once.
[[gnu::noinline]] OutlineTemplate row(Symbol s, float w, float h, uint32_t contours, float offset, std::string_view font,
                    std::string_view bitmap) {
  return OutlineTemplate{s, w, h, contours, ink_hex(bitmap), offset, font};
}

}  // namespace

Library template_rows() {
  // Rows known from elsewhere first, then those our generator drew from the fonts we have; a
  // table without rows matches nothing.
  Library lib = {
      {"WIKIFONIA", true, {}},
      {"WIKIFONIA_MAESTRO", true, {}},
      {"LEIPZIG", true, {}},
      {"GONVILLE", true, {}},
      {"ABCM2PS",
       true,
       {row(Symbol::head(Head::Black), 1.77f, 1.77f, 1, 0, "abcm2ps", "000000081c3e7e7e7e7e7c3810000000")}},
      {"ABCM2PS_OLD", true, {}},
      {"TUXGUITAR", true, {}},
      {"GUITARPRO", true, {}},
      {"SCORE", true, {}},
      {"TEMPLATES",
       false,
       {
           row(Symbol::head(Head::Black), 1.32f, 1.12f, 1, 0, "Bravura", "0e1e3f3f7f7f7ffffffffefefefc7830"),
           row(Symbol::rest(Value::Quarter), 1.05f, 3.1f, 1, 0.06f, "OpusStd", "080607077f2c100c1e1e7c3818080402"),
           row(Symbol::clef(Clef::G), 2.67f, 7.04f, 4, 0.78f, "Bravura", "240c0c2062a18d7b161e383040407020"),
       }},
  };
  struct Generated {
    std::string_view table;
    OutlineTemplate row;
  };
  static const Generated generated[] = {
#include "score_reader/src/symbols/template_rows.inc"
  };
  for (const Generated& g : generated)
    for (TemplateTable& t : lib)
      if (t.name == g.table) t.rows.push_back(g.row);
  return lib;
}

}  // namespace score_reader::symbols::outline
