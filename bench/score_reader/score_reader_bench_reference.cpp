// The interpreter benchmark's reference side: MuPDF loading the same page and running it into a
// device that records glyph origins of shown text and fill and stroke counts.
#include <mupdf/fitz.h>

#include "bench/score_reader/score_reader_bench.hpp"

namespace score_reader_bench {

namespace {

struct RecordingDevice {
  // Must stay the first member: fz_new_derived_device hands back a pointer the callbacks cast
  // between fz_device and RecordingDevice, which holds only with the base at offset 0.
  fz_device base;
  Record* record;
};

void record_text(fz_device* dev, const fz_text* text, fz_matrix ctm) {
  Record& r = *reinterpret_cast<RecordingDevice*>(dev)->record;
  for (const fz_text_span* span = text->head; span; span = span->next)
    for (int i = 0; i < span->len; ++i) {
      // Item positions are in the text's own space, so ctm carries them to the page space that
      // run_page sets with fz_identity.
      const fz_point p = fz_transform_point_xy(span->items[i].x, span->items[i].y, ctm);
      r.glyphs.push_back(P{p.x, p.y});
    }
}

// Callbacks left unset stay null and MuPDF skips them, so images, clips and invisible text add
// nothing to the record. Allocation can throw, so call this inside fz_try.
fz_device* new_recording_device(fz_context* ctx, Record* record) {
  auto* dev = fz_new_derived_device(ctx, RecordingDevice);
  dev->record = record;
  dev->base.fill_path = [](fz_context*, fz_device* d, const fz_path*, int, fz_matrix, fz_colorspace*, const float*,
                           float, fz_color_params) { ++reinterpret_cast<RecordingDevice*>(d)->record->fills; };
  dev->base.stroke_path = [](fz_context*, fz_device* d, const fz_path*, const fz_stroke_state*, fz_matrix,
                             fz_colorspace*, const float*, float,
                             fz_color_params) { ++reinterpret_cast<RecordingDevice*>(d)->record->strokes; };
  dev->base.fill_text = [](fz_context*, fz_device* d, const fz_text* t, fz_matrix ctm, fz_colorspace*, const float*,
                           float, fz_color_params) { record_text(d, t, ctm); };
  dev->base.stroke_text = [](fz_context*, fz_device* d, const fz_text* t, const fz_stroke_state*, fz_matrix ctm,
                             fz_colorspace*, const float*, float, fz_color_params) { record_text(d, t, ctm); };
  return &dev->base;
}

}  // namespace

Reference::Reference() {
  ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_set_warning_callback(
      ctx_, [](void*, const char*) {}, nullptr);
  // Silenced like the warnings, so no message is printed inside a timed run.
  fz_set_error_callback(
      ctx_, [](void*, const char*) {}, nullptr);
  fz_try(ctx_) { fz_register_document_handlers(ctx_); }
  fz_catch(ctx_) {}
}

Reference::~Reference() {
  // The document goes first, since dropping it needs the context.
  close();
  fz_drop_context(ctx_);
}

bool Reference::open(const std::vector<uint8_t>& bytes) {
  close();
  // fz_try is built on setjmp, so locals assigned inside it and read after a throw must be
  // volatile.
  fz_stream* volatile stm = nullptr;
  fz_document* volatile doc = nullptr;
  int failed = 0;
  fz_try(ctx_) {
    // The stream reads the caller's bytes without copying them, so they must outlive the reading
    // of the document.
    stm = fz_open_memory(ctx_, bytes.data(), bytes.size());
    doc = fz_open_document_with_stream(ctx_, "application/pdf", stm);
  }
  // The document holds its own reference to the stream.
  fz_always(ctx_) { fz_drop_stream(ctx_, stm); }
  fz_catch(ctx_) { failed = 1; }
  // Still null when opening threw, so close has nothing to drop.
  doc_ = doc;
  return !failed;
}

int Reference::pages() {
  volatile int n = 0;
  fz_try(ctx_) { n = fz_count_pages(ctx_, doc_); }
  fz_catch(ctx_) { n = 0; }
  return n;
}

bool Reference::run_page(int number, Record& record) {
  fz_page* volatile page = nullptr;
  fz_device* volatile dev = nullptr;
  int failed = 0;
  fz_try(ctx_) {
    page = fz_load_page(ctx_, doc_, number);
    dev = new_recording_device(ctx_, &record);
    fz_run_page(ctx_, page, dev, fz_identity, nullptr);
    fz_close_device(ctx_, dev);
  }
  fz_always(ctx_) {
    fz_drop_device(ctx_, dev);
    fz_drop_page(ctx_, page);
  }
  // Whatever was recorded before the throw stays in the record.
  fz_catch(ctx_) { failed = 1; }
  return !failed;
}

void Reference::close() {
  if (doc_) fz_drop_document(ctx_, doc_);
  doc_ = nullptr;
  // Emptied after the document is dropped, so fonts cached from it are read again after the next
  // open.
  fz_empty_store(ctx_);
}

}  // namespace score_reader_bench
