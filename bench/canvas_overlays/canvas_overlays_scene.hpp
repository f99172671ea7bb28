#pragma once
// The overlays bench's page, built once before it is timed, and the reference's reading of the
// pins, each in a file of their own (canvas_overlays_scene.cpp and canvas_overlays_reference.cpp).
#include <vector>

#include "client/src/canvas/overlays/page_layers.hpp"

namespace canvas_overlays_bench {

using namespace client;
using namespace client::canvas;
namespace crdt = platform::crdt;

struct Scene {
  crdt::Doc doc;
  overlays::CommentLayerState comments;
  std::vector<overlays::TapeOnPage> tapes;
  overlays::PresenterFlashes flashes;
  std::vector<sync::markup_flash::ActiveBeacon> beacons;
  model::CommentData open{"c0",
                          "ana",
                          0,
                          {0.5f, 0.3f},
                          "Keep the **bow** light here, then crescendo.",
                          {255, 0, 0, 255},
                          1'709'164'800'000};
};

// The document's comment, 20 pins with three takes each, 40 tapes and 8 beacons.
void fill(Scene& s);
// The page's placement and the scene's document, as the board hands them to the painting.
paint::MarkupInput page(const Scene& s);
// The audio pins' layer as a painter decoding whole records reads it: every pin's record decoded
// whole, recording included, twice (once for the take authors, once to paint), and every take
// decoded whole with its note. `viewer` must outlive the painting.
void install_whole_pins_reference(paint::MarkupInput& in, const overlays::TakeViewer& viewer);

}  // namespace canvas_overlays_bench
