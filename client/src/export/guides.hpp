#pragma once
// The string-instrument stamps, every mark that lays itself out as a guide drawing (violin
// guides, fingerboards and harmonics, hairpins, piano guides and keyboards, chord symbols and
// keyboard marks), written as PDF content.
#include <string>
#include <string_view>
#include <vector>

#include "client/src/export/ink.hpp"
#include "client/src/export/page_content.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace client::export_ {

void violin_stamps(PageContent& out, const InkPage& page);
// One layout in page units times the ink scale, y down.
void guide_layout(PageContent& out, const InkPage& page, const shared::violin_guide::GuideLayout& layout,
                  const Rgba& color);
void guides(PageContent& out, const InkPage& page);

// A guide text cut where it changes between the signs "♭", "♮", "♯" and other characters.
std::vector<std::string> sign_runs(std::string_view text);

}  // namespace client::export_
