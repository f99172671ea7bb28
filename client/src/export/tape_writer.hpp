#pragma once
// Masking tape written as PDF content, last of all the page's marks so that it covers them: each
// tape's paint list as filled or outlined rectangles, the tapes in their paint order.
#include "client/src/export/ink.hpp"

namespace client::export_ {

void masking_tapes(PageContent& out, const InkPage& page);

}  // namespace client::export_
