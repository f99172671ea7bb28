#pragma once
// The QR pass of an annotated export drawn as page content: for each code a white square, its dark
// module runs, the dotted leader back to the pin, the pin's badge and the caption, plus the link
// rectangle each code carries.
#include <string>
#include <vector>

#include "client/src/export/page_content.hpp"
#include "shared/src/qr_export/qr_layout.hpp"

namespace client::export_ {

struct QrLink {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
  std::string url;
};

// Draws every code of the plan into `out`, for a page whose grown box has its top-left corner at
// (box_left, box_top) in PDF space, and returns the codes' link rectangles in the same order.
// A code whose URL cannot be encoded is skipped whole. The code holds the URL in ASCII upper case;
// the link keeps it as given.
std::vector<QrLink> draw_qr_plan(PageContent& out, const shared::qr_export::QrPagePlan& plan, float box_left, float box_top);

}  // namespace client::export_
