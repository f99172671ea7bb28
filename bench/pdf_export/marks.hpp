#pragma once
// The exported score's marks: `per_page` a page over `page_count` pages, of ten kinds in turn
// (strokes, voice highlights, texts, barres, slurs, fingering and string stamps, notation stamps,
// fretboard diagrams and staff bars).
#include "client/src/sidecar/sidecar_state.hpp"

namespace bench::pdf_export {

client::sidecar::SidecarState marks(int page_count, int per_page);

}  // namespace bench::pdf_export
