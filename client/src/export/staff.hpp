#pragma once
// The hand-written staff bars, written as PDF content: their lines and marks stroked, their
// Bravura glyphs set centred on their points (left out without Bravura).
#include "client/src/export/ink.hpp"
#include "client/src/export/page_content.hpp"

namespace client::export_ {

void staff_bars(PageContent& out, const InkPage& page);

}  // namespace client::export_
