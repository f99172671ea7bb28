// The page dump's codes of two-byte fonts whose characters came from their glyph measures alone
// (score_dump.hpp).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <string>
#include <string_view>

#include "score_reader/src/pdf/fonts/code_maps.hpp"
#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/fonts/to_unicode.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/tools/score_dump.hpp"

namespace score_dump {

namespace {

// Gathers from the fonts of one resource dictionary, then calls itself for the resources of each
// form drawn from it, since a form can bring fonts the page does not list.
void measured_fonts(QPDFObjectHandle resources, Measured& out, int depth) {
  namespace fonts = score_reader::pdf::fonts;
  // The page is depth 0 and forms are followed down to depth 8. Without the limit, a form that
  // lists itself in its own resources would recurse without end.
  if (depth > 8 || !resources.isDictionary()) return;
  QPDFObjectHandle font_dict = resources.getKey("/Font");
  if (font_dict.isDictionary())
    for (const std::string& key : font_dict.getKeys()) {
      QPDFObjectHandle font = font_dict.getKey(key);
      if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) continue;
      fonts::FontInfo f = fonts::font_info(font);
      // The copy starts with an empty character map, so whatever it holds after the next call came
      // from the outlines.
      fonts::FontInfo bare = f;
      bare.unicode.clear();
      fonts::type0_outline_unicode(bare, [](std::string_view name, const score_reader::symbols::OutlineSummary& m) {
        return score_reader::symbols::std_outline_glyph(name, m);
      });
      const auto given = fonts::cid_unicode(font);
      // A code is kept if cid_unicode has nothing for it and the font's full map agrees on the
      // character; a different character there means another source decided it.
      for (const auto& [code, c] : bare.unicode)
        if (!given.count(code) && f.unicode.count(code) && f.unicode.at(code) == c)
          out.insert({f.name, code, uint32_t(c)});
    }
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (xobjects.isDictionary())
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(key);
      if (x.isStream() && x.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
        measured_fonts(x.getDict().getKey("/Resources"), out, depth + 1);
    }
}

}  // namespace

Measured measured_codes(const std::vector<uint8_t>& bytes, std::size_t page) {
  Measured out;
  try {
    // Any exception ends the walk quietly, and codes gathered before it are still returned. QPDF
    // reads from the caller's buffer, which must outlive doc.
    QPDF doc;
    doc.processMemoryFile("dump", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto pages = QPDFPageDocumentHelper(doc).getAllPages();
    if (page < pages.size()) measured_fonts(pages[page].getObjectHandle().getKey("/Resources"), out, 0);
  } catch (...) {}
  return out;
}

}  // namespace score_dump
