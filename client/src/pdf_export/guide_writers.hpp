#pragma once
// The string-instrument stamps, every mark that lays itself out as a guide drawing (violin
// guides, fingerboards and harmonics, hairpins, piano guides and keyboards, chord symbols and
// keyboard marks) and the hand-written staff bars, written as PDF content.
#include <string>
#include <string_view>
#include <vector>

#include "client/src/pdf_export/ink_writers.hpp"
#include "client/src/pdf_export/page_content.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace client::pdf_export {

void violin_stamps(PageContent& out, const InkPage& page);
// One layout in page units times the ink scale, y down.
void guide_layout(PageContent& out, const InkPage& page, const shared::violin_guide::GuideLayout& layout,
                  const Rgba& color);
void guides(PageContent& out, const InkPage& page);
void staff_bars(PageContent& out, const InkPage& page);

// A guide text cut where it changes between the signs "♭", "♮", "♯" and other characters.
std::vector<std::string> sign_runs(std::string_view text);

}  // namespace client::pdf_export
