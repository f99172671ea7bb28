#pragma once
// The exported score's marks: `per_page` a page over `page_count` pages, of ten kinds in turn
// (strokes, voice highlights, texts, barres, slurs, fingering and string stamps, notation stamps,
// fretboard diagrams and staff bars).
#include "client/src/sidecar/sidecar_state.hpp"

namespace bench::pdf_export {

client::sidecar::SidecarState marks(int page_count, int per_page);

// `total` marks of the same kinds over `page_count` pages, unevenly: a third of them anywhere in
// the score, the rest on its first quarter.
client::sidecar::SidecarState spread_marks(int page_count, int total);

}  // namespace bench::pdf_export
