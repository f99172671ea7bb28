#pragma once
// The freehand and text marks of a page written as PDF content: strokes, voice highlights, texts,
// barres, metric rulers and slurs. Records are page-normalised (y from the top); a point (x, y) lands at
// (width × x, height × (1 − y)) in PDF space. Every size stored in a record is divided by the
// export's ink scale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/export/page_content.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace client::export_ {

// The handle of a face embedded in the output document: which of the three named faces the page
// content sets a text in.
using FontHandle = Face;

// One page of the export as every writer receives it: which of the three embedded faces loaded
// and their handles, the records, the page's size in points, the scale, the page of the output
// document that receives the content and the page index a record must carry to be drawn on it.
struct InkPage {
  bool music_font_ok = false;  // Noto Music
  FontHandle music_font = Face::Music;
  bool bravura_ok = false;  // Bravura, the SMuFL music face
  FontHandle bravura_font = Face::Bravura;
  bool text_font_ok = false;  // the toolkit's text face "Ubuntu-Light"
  FontHandle text_font = Face::Text;
  const sidecar::SidecarState& sidecar;
  float width = 0;
  float height = 0;
  float ink_scale = 1;  // already past the rule that replaces values not above 0.1 by 1
  uint16_t pdf_page = 0;
  uint16_t page_index = 0;

  // Whether the face loaded, and its handle.
  bool loaded(Face face) const;
  FontHandle font(Face face) const;
};

// The page `page` of the output document, drawing the records of that page index, with the three
// faces loaded as the flags say.
InkPage ink_page(const sidecar::SidecarState& sidecar, float width, float height, float ink_scale, uint16_t page,
                 bool music_font_ok = true, bool bravura_ok = true, bool text_font_ok = true);

// Text set in one of the page's embedded faces: nothing when that face did not load, or lacks a
// character of the text.
std::optional<FaceText> shape_in(PageContent& out, const InkPage& page, Face face, std::string_view utf8);
// A label in one of the page's embedded faces, as PageContent::face_label; false (nothing drawn)
// when the face did not load or cannot show it.
bool face_label(PageContent& out, const InkPage& page, Face face, std::string_view utf8, float size, Xy anchor,
                const Rgba& color, Centring centring);

// The scale an export uses: values not above 0.1 (and non-numbers) become 1.
float effective_ink_scale(float ink_scale);

// "½", "⅓" and "⅔" spelled "1/2 ", "1/3 " and "2/3 " for a font that lacks them.
std::string barre_label_ascii_fallback(std::string_view label);

void strokes(PageContent& out, const InkPage& page);
void voice_highlights(PageContent& out, const InkPage& page);
void texts(PageContent& out, const InkPage& page);
void barres(PageContent& out, const InkPage& page);
// Metric rulers with their custom rhythms: the lines, the tick texts and the rhythm glyphs.
void metric_rulers(PageContent& out, const InkPage& page);
void ligados(PageContent& out, const InkPage& page);

// Every writer of this module in its painting order.
void write_ink(PageContent& out, const InkPage& page);

}  // namespace client::export_
