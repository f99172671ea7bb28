#pragma once
// The settled marks of the pages on screen, kept between frames so that a frame's cost follows
// what changed rather than the marks held. Each record layer of a page (the runs below) keeps
// what it painted in the page's own frame (origin at the page's corner): the shapes painted since
// the last frame and the geometry they were tessellated into. A frame paints only the records
// made since the last one and replays the rest moved to where the page lies.
//
// A run is painted afresh when one of its records is changed or removed, and a page's runs when
// the page's size on screen (the zoom), its turn, the look of the marks (colours, fonts, the
// selection, what the view shows) or the marks being edited in place change.
//
// With a window's GPU, a run keeps no geometry: what it paints is drawn once into a picture of
// the page (a texture at the page's size on screen, colours premultiplied over nothing), the
// marks made since added over it, and a frame lays the picture over the page as one rectangle.
// A frame then costs the same whatever the marks held; each mark is kept once, as its record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "platform/src/crdt/doc.hpp"

struct ImDrawList;

namespace client::canvas::paint {

// The record layers in painting order, one run each, one map each: pen ink, texts, barres, voice
// highlights, ligados (layers 6 to 10), metric rulers (11), hairpin guides (14), the seven stamp
// layers (20 to 26), piano marks (27) and fretboard diagrams (28).
inline constexpr int kRecordRuns = 16;
// The run of a layer, none for a layer that is no record layer.
std::optional<int> run_of_layer(int layer);

// Tessellated geometry in the page's own frame, as the toolkit's draw lists hold it: vertices,
// indices into them, and the pieces that draw the indices with one texture or run a callback.
struct RunGeometry {
  struct Vertex {
    float x = 0, y = 0, u = 0, v = 0;
    std::uint32_t color = 0;
  };
  struct Piece {
    std::uintptr_t texture = 0;
    std::uintptr_t callback = 0;  // the toolkit's draw callback, when the piece is one
    void* callback_data = nullptr;
    std::uint32_t first = 0, count = 0;  // indices
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Piece> pieces;
  std::vector<theme::Color32> stroke_colors;  // of the lines and paths, in order (see theme::watch_stroke_colors)
  void clear();
};

// An area of a picture or page in whole pixels: x0, y0, x1, y1 (the last two just past it).
using PixelArea = std::array<int, 4>;
// Adds an area to a short list of the areas to draw again: merged with those it overlaps or lies
// close beside (their union little larger than the two), kept apart otherwise, so that marks
// arriving far apart in one frame redo their own pixels and not the whole band between them; past
// a few areas the two whose union grows least are merged. Empty areas are left out.
void add_area(std::vector<PixelArea>& areas, PixelArea area);
// The pixels the list covers (its areas do not overlap).
std::uint64_t pixels_of(const std::vector<PixelArea>& areas);

// Where a run's shapes are drawn once for all the frames after: a texture of the window's GPU.
class MarksPictures {
 public:
  virtual ~MarksPictures() = default;
  // A picture of `w` × `h` pixels holding nothing (every texel clear); 0 when none can be made.
  // Its name is the texture's, as the toolkit's draw lists take it.
  virtual std::uintptr_t make(int w, int h) = 0;
  // Empties a picture again.
  virtual void clear(std::uintptr_t picture) = 0;
  // Draws a draw list's triangles into the picture over what it holds; the picture's top-left
  // corner is at `corner` of the list's frame, `pixels_per_point` texels a point.
  virtual void draw(std::uintptr_t picture, ImDrawList& list, Vec2 corner, float pixels_per_point) = 0;
  virtual void release(std::uintptr_t picture) = 0;
  // Waits until what was drawn into the pictures is drawn: what the renderer took to draw it
  // (a software renderer's sorting of the triangles into the picture's tiles) is freed then.
  virtual void finish() {}
  // The widest and tallest picture that may be made, in pixels.
  virtual int largest() const = 0;

  // A picture laid in a composition: the part of it its shapes reached (`x0`..`x1`, `y0`..`y1`,
  // from its top-left corner), with its corner `at_x`, `at_y` pixels from the page's.
  struct Laid {
    std::uintptr_t picture = 0;
    int w = 0, h = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int at_x = 0, at_y = 0;
  };
  // The page's image (`w` × `h` texels, its first row the page's top) with the pictures laid over
  // it as a frame lays them, into one texture of its size and rows: `into` when it is one of that
  // size, made otherwise (`into` released, and the whole page composed). Only the pixels of
  // the areas of `regions` (from the page's top-left corner, not overlapping) are composed again
  // into `into`. 0 when none can be made.
  virtual std::uintptr_t compose(std::uintptr_t into, std::uintptr_t page, int w, int h, const std::vector<Laid>& laid,
                                 const std::vector<PixelArea>& regions) {
    (void)page, (void)w, (void)h, (void)laid, (void)regions;
    if (into) release(into);
    return 0;
  }
};

// A run's picture: the texture, its size in pixels, and where its top-left corner lies in the
// frame the run is painted in. A picture is laid texel on pixel: its corner falls on a pixel of
// the window, so it holds the part of a pixel by which the page moved when the run was painted.
struct RunPicture {
  std::uintptr_t texture = 0;
  int w = 0, h = 0;
  Vec2 corner;
  Vec2 phase;  // the fraction of a pixel of the run's move into the window
  // The pixels its shapes reached, from its top-left corner (none when `ink_x1` <= `ink_x0`):
  // only they are laid over the frame, a software renderer's work following the marks' extent.
  int ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;
  std::uint64_t cleared = 0;  // counts its clearings
  // The areas drawn into since it was last composed with its page's image.
  std::vector<PixelArea> dirty;
};

struct CachedRun {
  bool valid = false;      // every record of the run is painted (in `fresh` or in `geometry`)
  bool restart = true;     // the geometry is stale: cleared before `fresh` is tessellated
  Shapes fresh;            // painted and not yet tessellated, in the page's own frame
  HighlighterLists highlighter;  // the run's highlighter entries (pen ink, voice highlights), page frame
  std::size_t unreadable = 0;
  std::size_t shapes = 0;  // every shape the run painted since it was painted afresh
  // Where the page's corner stood in the frame the run is painted in: the fraction of a pixel of
  // the corner when it was painted afresh. Texts are placed on whole pixels by the toolkit, so a
  // run holding text is painted afresh when the corner comes to another fraction of a pixel.
  Vec2 corner;
  bool has_text = false;
  std::vector<std::string> added;  // keys made since the run was painted, in the order made
  RunGeometry geometry;    // without a picture: the shapes' triangles, replayed every frame
  bool pictured = false;   // painted into `picture` since it was painted afresh
  RunPicture picture;
};

// What a page's cached runs were painted for, beside the document.
struct CachedPageKey {
  Vec2 size;
  float scale = 0;
  int quarter_turns = 0;
  std::uint64_t look = 0;
  std::optional<std::string> stroke_drawn;  // the stored stroke the pen is still drawing
  std::optional<std::string> editing_text;
  std::optional<std::string> editing_diagram;
  bool voice_filter = false;
  std::uint8_t chosen_voice = 0;
  bool operator==(const CachedPageKey&) const = default;
};

struct CachedPage {
  CachedPageKey key;
  std::uint64_t last_used = 0;
  std::array<CachedRun, kRecordRuns> runs;
  // The page's image and the pictures of the runs laid first on it, composed into one texture laid
  // in place of the image, while nothing is drawn between the two; `folded`: what it was composed
  // of (see draw_page_paint).
  std::uintptr_t folded_texture = 0;
  std::uint64_t folded = 0;
  std::uint64_t folded_generation = 0;  // the window's texture changes when it was composed
};

class MarksCache {
 public:
  MarksCache();
  ~MarksCache();
  MarksCache(const MarksCache&) = delete;
  MarksCache& operator=(const MarksCache&) = delete;

  // How much work the cache has done, for the tests and the benchmark.
  struct Counts {
    std::uint64_t records_painted = 0;     // records decoded and painted
    std::uint64_t shapes_tessellated = 0;  // shapes handed to the toolkit's tessellation
    std::uint64_t vertices_replayed = 0;   // cached vertices copied into a frame's draw list
    std::uint64_t runs_repainted = 0;      // runs painted afresh from all their records
    std::uint64_t pictures_drawn = 0;      // draws of new shapes into a run's picture
    std::uint64_t pixels_composed = 0;     // pixels of pages' images composed again with their marks
    std::uint64_t areas_composed = 0;      // the areas they lay in
  };
  Counts counts;

  // Where the runs' pictures are made (none: every run keeps its geometry). Set before the first
  // frame; the pictures made are released with their pages.
  void use_pictures(std::shared_ptr<MarksPictures> pictures);
  MarksPictures* pictures() const { return pictures_.get(); }
  std::shared_ptr<MarksPictures> shared_pictures() const { return pictures_; }
  // Whether a page of `size` points at `pixels_per_point` takes pictures, and the picture's size
  // in pixels then (the page with a margin for marks that reach past its edges).
  std::optional<std::array<int, 2>> picture_size(Vec2 size, float pixels_per_point) const;
  // The run's picture released (its geometry is used until it is painted afresh).
  void drop_picture(CachedRun& run);
  // The page's composed image released.
  void drop_folded(CachedPage& page);

  // Takes in what the document changed since the last call: the keys made since are added to
  // every cached run of their map, and a run one of whose records changed or went is painted
  // afresh. A document other than the last one (or the first) empties the cache.
  void follow(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn);
  // The page's cached runs, emptied when the key differs from what they were painted for.
  CachedPage& page(std::uint16_t index, const CachedPageKey& key);
  void clear();

 private:
  struct Changes;
  void drop_pictures(CachedPage& page);
  std::shared_ptr<Changes> changes_;
  std::shared_ptr<MarksPictures> pictures_;
  std::weak_ptr<void> doc_;
  std::map<std::string, std::size_t, std::less<>> keys_seen_;  // per record map
  std::map<std::uint16_t, CachedPage> pages_;
  std::uint64_t uses_ = 0;
};

// The top-left corner of a run's picture in the frame the run is painted in, for the fraction of
// a pixel of the run's move into the window.
Vec2 picture_corner(Vec2 phase, float pixels_per_point);

// The run that paints a record map (a ruler's rhythms and beams, kept in maps of their own, belong
// to the rulers' run).
std::optional<int> run_of_map(std::string_view map);

}  // namespace client::canvas::paint
