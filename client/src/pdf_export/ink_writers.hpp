#pragma once
// The freehand and text marks of a page written as PDF content: strokes, voice highlights, texts,
// barres, metric rulers and slurs. Records are page-normalised (y from the top); a point (x, y) lands at
// (width × x, height × (1 − y)) in PDF space. Every size stored in a record is divided by the
// export's ink scale.
#include <cstdint>
#include <string>
#include <string_view>

#include "client/src/pdf_export/page_content.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace client::pdf_export {

struct InkPage {
  const sidecar::SidecarState& sidecar;
  float width = 0;
  float height = 0;
  float ink_scale = 1;  // already past the rule that replaces values not above 0.1 by 1
  uint16_t page_index = 0;
};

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

}  // namespace client::pdf_export
