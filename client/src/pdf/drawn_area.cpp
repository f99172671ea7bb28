/*
 * Wraps a MuPDF device so that a page's drawing can be measured in the same pass that paints it.
 * Painting calls compute their device-space box, cut it to the clip in force, join it to the
 * caller's rectangle and then go on to the target unchanged. Clip calls and the end of a soft mask
 * push a box on a small stack, and `pop_clip` takes one off, so the stack follows the target's own
 * nesting. Groups, layers and flags are only passed through.
 */
#include "client/src/pdf/drawn_area.hpp"

#include <algorithm>

namespace client::pdf {
namespace {

// Clips deeper than this narrow nothing further: the deepest one kept stands for them, which can
// only make the box larger.
constexpr int kClipsKept = 64;

struct DrawnArea {
  // Must stay the first member: MuPDF allocates and calls this as an `fz_device`, and `of` casts
  // that pointer straight back.
  fz_device super;
  fz_device* target;
  // Borrowed from the caller, so the rectangle must outlive the drawing calls.
  fz_rect* area;
  // The box of each clip in force (each within the one before), and how many are in force.
  fz_rect clips[kClipsKept];
  // Counts clips past `kClipsKept` too, so it can exceed the number of boxes stored.
  int depth;
};

DrawnArea* of(fz_device* dev) { return reinterpret_cast<DrawnArea*>(dev); }
fz_device* target(fz_device* dev) { return of(dev)->target; }
// A call paints within its own box and within the clips in force: a shading without a box of its
// own covers the whole page but shows only through its clip.
void widen(fz_device* dev, fz_rect r) {
  DrawnArea* d = of(dev);
  // The innermost box is enough, since it was cut to its parents when pushed. Depth 3 reads
  // `clips[2]`; depth 70 reads `clips[63]`.
  if (d->depth > 0) r = fz_intersect_rect(r, d->clips[std::min(d->depth, kClipsKept) - 1]);
  // A call wholly outside its clip leaves an empty box and must not stretch the area.
  if (!fz_is_empty_rect(r)) *d->area = fz_union_rect(*d->area, r);
}
void push_clip(fz_device* dev, fz_rect r) {
  DrawnArea* d = of(dev);
  // Cut to the parent before storing: a clip spanning 50 to 200 inside one spanning 0 to 100 is
  // kept as 50 to 100.
  if (d->depth > 0) r = fz_intersect_rect(r, d->clips[std::min(d->depth, kClipsKept) - 1]);
  if (d->depth < kClipsKept) d->clips[d->depth] = r;
  // Counted even when the box was not stored, so that pops match: a 65th clip raises the depth to
  // 65, and its pop returns it to 64 with `clips[63]` still right.
  ++d->depth;
}
void pop_clip_area(fz_device* dev) {
  DrawnArea* d = of(dev);
  // An unmatched pop stops at 0, which keeps the index `depth - 1` from going negative.
  if (d->depth > 0) --d->depth;
}

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm, fz_colorspace* cs,
               const float* color, float alpha, fz_color_params cp) {
  // Measured before forwarding, so the box is counted even if the target throws. The null stroke
  // state asks for the bounds of the filled shape.
  widen(dev, fz_bound_path(ctx, path, nullptr, ctm));
  fz_fill_path(ctx, target(dev), path, even_odd, ctm, cs, color, alpha, cp);
}
void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  // Passing the stroke state makes the box include the line's width, which reaches outside the
  // path.
  widen(dev, fz_bound_path(ctx, path, stroke, ctm));
  fz_stroke_path(ctx, target(dev), path, stroke, ctm, cs, color, alpha, cp);
}
void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm, fz_rect scissor) {
  // The scissor goes to the target but does not narrow the box, which can only leave the area
  // larger.
  push_clip(dev, fz_bound_path(ctx, path, nullptr, ctm));
  fz_clip_path(ctx, target(dev), path, even_odd, ctm, scissor);
}
void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_rect scissor) {
  push_clip(dev, fz_bound_path(ctx, path, stroke, ctm));
  fz_clip_stroke_path(ctx, target(dev), path, stroke, ctm, scissor);
}
void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
               const float* color, float alpha, fz_color_params cp) {
  widen(dev, fz_bound_text(ctx, text, nullptr, ctm));
  fz_fill_text(ctx, target(dev), text, ctm, cs, color, alpha, cp);
}
void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  widen(dev, fz_bound_text(ctx, text, stroke, ctm));
  fz_stroke_text(ctx, target(dev), text, stroke, ctm, cs, color, alpha, cp);
}
void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  push_clip(dev, fz_bound_text(ctx, text, nullptr, ctm));
  fz_clip_text(ctx, target(dev), text, ctm, scissor);
}
void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                      fz_matrix ctm, fz_rect scissor) {
  push_clip(dev, fz_bound_text(ctx, text, stroke, ctm));
  fz_clip_stroke_text(ctx, target(dev), text, stroke, ctm, scissor);
}
void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  // Ignored text paints nothing, so it adds no box.
  fz_ignore_text(ctx, target(dev), text, ctm);
}
void fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params cp) {
  widen(dev, fz_bound_shade(ctx, shade, ctm));
  fz_fill_shade(ctx, target(dev), shade, ctm, alpha, cp);
}
void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params cp) {
  // An image fills the unit square, which `ctm` maps to the device: scaling by 200 and 100, then
  // moving by 10 and 20, gives a box from (10, 20) to (210, 120).
  widen(dev, fz_transform_rect(fz_unit_rect, ctm));
  fz_fill_image(ctx, target(dev), image, ctm, alpha, cp);
}
void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                     const float* color, float alpha, fz_color_params cp) {
  widen(dev, fz_transform_rect(fz_unit_rect, ctm));
  fz_fill_image_mask(ctx, target(dev), image, ctm, cs, color, alpha, cp);
}
void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
  push_clip(dev, fz_transform_rect(fz_unit_rect, ctm));
  fz_clip_image_mask(ctx, target(dev), image, ctm, scissor);
}
void pop_clip(fz_context* ctx, fz_device* dev) {
  // Both stacks must drop one level together, or later calls would be cut to the wrong clip.
  pop_clip_area(dev);
  fz_pop_clip(ctx, target(dev));
}
void begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
                fz_color_params cp) {
  // Nothing is pushed until the mask ends. Calls that draw the mask itself still widen the area,
  // which errs on the large side.
  fz_begin_mask(ctx, target(dev), area, luminosity, cs, bc, cp);
}
// A soft mask ends as a clip, popped like the others; it narrows nothing (a backdrop colour can
// show beyond its area).
void end_mask(fz_context* ctx, fz_device* dev) {
  // Intersecting with the infinite box repeats the clip in force. The entry is still needed, as
  // the later pop would otherwise remove an outer clip.
  push_clip(dev, fz_infinite_rect);
  fz_end_mask(ctx, target(dev));
}
void begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                 int blendmode, float alpha) {
  // The group's contents arrive as calls of their own and are measured there.
  fz_begin_group(ctx, target(dev), area, cs, isolated, knockout, blendmode, alpha);
}
void end_group(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, target(dev)); }
// A tile drawn once may be repeated over its whole area, so the area counts, not the cell.
int begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
               int id) {
  widen(dev, fz_transform_rect(area, ctm));
  // The target's answer must reach the caller: nonzero means it already holds the tile, and the
  // contents need not be drawn again.
  return fz_begin_tile_id(ctx, target(dev), area, view, xstep, ystep, ctm, id);
}
void end_tile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, target(dev)); }
void render_flags(fz_context* ctx, fz_device* dev, int set, int clear) {
  fz_render_flags(ctx, target(dev), set, clear);
}
void set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  fz_set_default_colorspaces(ctx, target(dev), cs);
}
void begin_layer(fz_context* ctx, fz_device* dev, const char* name) { fz_begin_layer(ctx, target(dev), name); }
void end_layer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, target(dev)); }

}  // namespace

fz_device* new_drawn_area_device(fz_context* ctx, fz_device* target, fz_rect* area) {
  // The allocation is zeroed, and MuPDF skips a callback that is null. A callback not assigned
  // below therefore does not reach the target; close and drop are among those left unset.
  DrawnArea* dev = fz_new_derived_device(ctx, DrawnArea);
  dev->target = target;
  dev->area = area;
  // Entries of `clips` are read only below the depth, so they need no initial value.
  dev->depth = 0;
  // Code that draws consults the device it was given, so the target's hints and flags are copied
  // here, once, at creation.
  dev->super.hints = target->hints;
  dev->super.flags = target->flags;
  dev->super.fill_path = fill_path;
  dev->super.stroke_path = stroke_path;
  dev->super.clip_path = clip_path;
  dev->super.clip_stroke_path = clip_stroke_path;
  dev->super.fill_text = fill_text;
  dev->super.stroke_text = stroke_text;
  dev->super.clip_text = clip_text;
  dev->super.clip_stroke_text = clip_stroke_text;
  dev->super.ignore_text = ignore_text;
  dev->super.fill_shade = fill_shade;
  dev->super.fill_image = fill_image;
  dev->super.fill_image_mask = fill_image_mask;
  dev->super.clip_image_mask = clip_image_mask;
  dev->super.pop_clip = pop_clip;
  dev->super.begin_mask = begin_mask;
  dev->super.end_mask = end_mask;
  dev->super.begin_group = begin_group;
  dev->super.end_group = end_group;
  dev->super.begin_tile = begin_tile;
  dev->super.end_tile = end_tile;
  dev->super.render_flags = render_flags;
  dev->super.set_default_colorspaces = set_default_colorspaces;
  dev->super.begin_layer = begin_layer;
  dev->super.end_layer = end_layer;
  return &dev->super;
}

}  // namespace client::pdf
