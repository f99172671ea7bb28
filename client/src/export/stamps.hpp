#pragma once
// The stamps of a page written as PDF content: fingering, string, accidental, notation and piano
// labels centred on their points, and guitar fretboard diagrams drawn line by line. Sizes are
// divided by the export's ink scale; a label's face falls back to Helvetica's own text when the
// face is missing.
#include "client/src/export/ink.hpp"
#include "client/src/export/page_content.hpp"

namespace client::export_ {

void zorv_stamps(PageContent& out, const InkPage& page);
void lh_stamps(PageContent& out, const InkPage& page);
void string_stamps(PageContent& out, const InkPage& page);
void fretboard_diagrams(PageContent& out, const InkPage& page);
void accidental_stamps(PageContent& out, const InkPage& page);
void notation_stamps(PageContent& out, const InkPage& page);
void piano_stamps(PageContent& out, const InkPage& page);

// ASCII for the two signs Helvetica lacks: "♯" as "#", "♭" as "b" (text beyond ASCII only).
std::string ascii_signs(std::string_view text);

// Every writer of this module in its painting order, the violin stamps between the notation and
// the piano stamps.
void write_stamps(PageContent& out, const InkPage& page);

}  // namespace client::export_
