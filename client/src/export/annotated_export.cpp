#include "client/src/export/annotated_export.hpp"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <array>
#include <cstdio>
#include <map>
#include <new>
#include <memory>
#include <tuple>
#include <type_traits>

#include <fmt/format.h>

#include "client/src/pdf/mupdf_steps.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"
#include "client/src/export/embedded_fonts.hpp"
#include "client/src/export/guides.hpp"
#include "client/src/export/ink.hpp"
#include "client/src/export/qr_drawing.hpp"
#include "client/src/export/staff.hpp"
#include "client/src/export/stamps.hpp"
#include "client/src/export/tape_writer.hpp"

namespace client::export_ {
namespace {

// The document being written, on the bound engine's context (which the engine owns).
struct Context {
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  explicit Context(fz_context* c) : ctx(c) {}
  ~Context() {
    if (ctx && doc) pdf_drop_document(ctx, doc);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

using client::pdf::open_pdf_document;

std::string caught(fz_context* ctx) { return client::pdf::caught_message(ctx); }

// ---- C-style steps: fz_try uses setjmp, so nothing with a destructor lives inside them.

int page_count(fz_context* ctx, pdf_document* doc, int* out) {
  int failed = 0;
  fz_try(ctx) { *out = pdf_count_pages(ctx, doc); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// A page's frame as a viewer shows it: the shown box (the crop box within the media box) turned
// by its /Rotate (0, 90, 180 or 270 degrees clockwise, rounded to the nearest quarter turn as the
// viewer draws it), and the marks' frame mapped back into the page's own space. The board shows
// the shown box with its corner at the page's corner, wherever the box lies in the page's space,
// so the marks are placed from that corner too.
struct PageFrame {
  fz_rect media{};         // normalised; empty when the page has none
  bool has_media = false;  // the page (or a parent) has a /MediaBox array
  float width = 0;         // the size shown, turned
  float height = 0;
  int rotation = 0;
  // The shown frame (x from the left, y up, origin (0, 0)) into the page's own space: the
  // identity for an unturned page whose shown box starts at (0, 0).
  fz_matrix to_page = fz_identity;
};

int quarter_turns(int degrees) {
  degrees %= 360;
  if (degrees < 0) degrees += 360;
  degrees = 90 * ((degrees + 45) / 90);
  return degrees >= 360 ? 0 : degrees;
}

// The boxes and the size shown: the crop box within the media box, a page without a media box
// taken as a US Letter page (612 × 792) as viewers take it, a page without a crop box (or an
// empty one) shown whole.
int page_boxes(fz_context* ctx, pdf_document* doc, int number, PageFrame* out) {
  int failed = 0;
  fz_try(ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, number);
    pdf_obj* box = pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox));
    out->has_media = pdf_is_array(ctx, box);
    out->media = pdf_to_rect(ctx, box);
    fz_rect shown = fz_is_empty_rect(out->media) ? fz_make_rect(0, 0, 612, 792) : out->media;
    pdf_obj* crop = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
    if (pdf_is_array(ctx, crop)) {
      const fz_rect c = pdf_to_rect(ctx, crop);
      if (!fz_is_empty_rect(c)) shown = fz_intersect_rect(shown, c);
    }
    const float w = shown.x1 - shown.x0, h = shown.y1 - shown.y0;
    out->rotation = quarter_turns(pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate))));
    const bool sideways = out->rotation == 90 || out->rotation == 270;
    out->width = sideways ? h : w;
    out->height = sideways ? w : h;
    // Turned a quarter clockwise, the page's bottom-left corner is shown at the top left.
    if (out->rotation == 90) out->to_page = fz_make_matrix(0, 1, -1, 0, w, 0);
    if (out->rotation == 180) out->to_page = fz_make_matrix(-1, 0, 0, -1, w, h);
    if (out->rotation == 270) out->to_page = fz_make_matrix(0, -1, 1, 0, 0, h);
    out->to_page = fz_concat(out->to_page, fz_translate(shown.x0, shown.y0));
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

pdf_obj* ensure_dict(fz_context* ctx, pdf_obj* parent, pdf_obj* key) {
  pdf_obj* d = pdf_dict_get(ctx, parent, key);
  return pdf_is_dict(ctx, d) ? d : pdf_dict_put_dict(ctx, parent, key, 4);
}

// Appends operators to the page's content, the page's own content kept inside q … Q so that its
// graphics state cannot leak into what is added; lists the resources the operators name; puts
// the link annotations; grows the boxes when asked.
// `head` is the stream "q" that every page's list of contents begins with (one object for all).
int add_to_page(fz_context* ctx, pdf_document* doc, int number, pdf_obj* head, const unsigned char* ops, size_t len,
                const uint8_t* alphas, int alpha_count, int uses_font, pdf_obj* font, const fz_rect* new_box,
                const float* link_rects, const char* const* link_urls, int link_count) {
  fz_buffer* volatile body = nullptr;
  pdf_obj* volatile kept = nullptr;
  int failed = 0;
  fz_try(ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, number);
    if (len > 0) {
      pdf_obj* res = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
      if (!pdf_is_dict(ctx, res)) {
        res = pdf_dict_put_dict(ctx, page, PDF_NAME(Resources), 2);
      } else if (!pdf_dict_get(ctx, page, PDF_NAME(Resources))) {
        pdf_dict_put(ctx, page, PDF_NAME(Resources), res);
      }
      if (alpha_count > 0) {
        pdf_obj* states = ensure_dict(ctx, res, PDF_NAME(ExtGState));
        for (int i = 0; i < alpha_count; ++i) {
          char name[16];
          fz_snprintf(name, sizeof name, "TslA%d", alphas[i]);
          pdf_obj* gs = pdf_dict_puts_dict(ctx, states, name, 2);
          pdf_dict_put_real(ctx, gs, PDF_NAME(ca), alphas[i] / 255.0);
          pdf_dict_put_real(ctx, gs, PDF_NAME(CA), alphas[i] / 255.0);
        }
      }
      if (uses_font) {
        pdf_obj* fonts = ensure_dict(ctx, res, PDF_NAME(Font));
        pdf_dict_puts(ctx, fonts, PageContent::kFontName, font);
      }
      // The page's own contents are held while the new list replaces them: a list written into
      // the page itself, not as an object of its own, is freed by the replacement.
      kept = pdf_keep_obj(ctx, pdf_dict_get(ctx, page, PDF_NAME(Contents)));
      pdf_obj* old = kept;
      pdf_obj* list = pdf_new_array(ctx, doc, 4);
      pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), list);
      pdf_array_push(ctx, list, head);
      if (pdf_is_array(ctx, old)) {
        for (int i = 0, n = pdf_array_len(ctx, old); i < n; ++i) pdf_array_push(ctx, list, pdf_array_get(ctx, old, i));
      } else if (old) {
        pdf_array_push(ctx, list, old);
      }
      // The operators come deflated (they begin with the Q that closes the page's own content),
      // in memory the caller keeps until the document is saved: it is read in place.
      body = fz_new_buffer_from_shared_data(ctx, ops, len);
      pdf_obj* entries = pdf_new_dict(ctx, doc, 1);
      pdf_dict_put(ctx, entries, PDF_NAME(Filter), PDF_NAME(FlateDecode));
      pdf_obj* added = pdf_add_stream(ctx, doc, body, entries, 1);
      pdf_drop_obj(ctx, entries);
      pdf_array_push_drop(ctx, list, added);
    }
    if (new_box) {
      pdf_dict_put_rect(ctx, page, PDF_NAME(MediaBox), *new_box);
      pdf_dict_put_rect(ctx, page, PDF_NAME(CropBox), *new_box);
    }
    if (link_count > 0) {
      pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
      if (!pdf_is_array(ctx, annots)) annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), link_count);
      for (int i = 0; i < link_count; ++i) {
        pdf_obj* a = pdf_new_dict(ctx, doc, 6);
        pdf_obj* ref = pdf_add_object_drop(ctx, doc, a);
        pdf_array_push_drop(ctx, annots, ref);
        a = pdf_resolve_indirect(ctx, ref);
        pdf_dict_put(ctx, a, PDF_NAME(Type), PDF_NAME(Annot));
        pdf_dict_put(ctx, a, PDF_NAME(Subtype), PDF_NAME(Link));
        const float* r = link_rects + 4 * i;
        pdf_dict_put_rect(ctx, a, PDF_NAME(Rect), fz_make_rect(r[0], r[1], r[2], r[3]));
        pdf_obj* border = pdf_dict_put_array(ctx, a, PDF_NAME(Border), 3);
        for (int k = 0; k < 3; ++k) pdf_array_push_int(ctx, border, 0);
        pdf_dict_put(ctx, a, PDF_NAME(P), page);
        pdf_obj* action = pdf_dict_put_dict(ctx, a, PDF_NAME(A), 2);
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
        pdf_dict_put_string(ctx, action, PDF_NAME(URI), link_urls[i], strlen(link_urls[i]));
      }
    }
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, body);
    pdf_drop_obj(ctx, kept);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int plain_stream(fz_context* ctx, pdf_document* doc, const char* text, pdf_obj** out) {
  fz_buffer* volatile data = nullptr;
  int failed = 0;
  fz_try(ctx) {
    data = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text), strlen(text));
    *out = pdf_add_stream(ctx, doc, data, nullptr, 0);
  }
  fz_always(ctx) { fz_drop_buffer(ctx, data); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int standard_font(fz_context* ctx, pdf_document* doc, const char* base, pdf_obj** out) {
  int failed = 0;
  fz_try(ctx) {
    pdf_obj* f = pdf_new_dict(ctx, doc, 4);
    *out = pdf_add_object_drop(ctx, doc, f);
    f = pdf_resolve_indirect(ctx, *out);
    pdf_dict_put(ctx, f, PDF_NAME(Type), PDF_NAME(Font));
    pdf_dict_put(ctx, f, PDF_NAME(Subtype), PDF_NAME(Type1));
    pdf_dict_put_name(ctx, f, PDF_NAME(BaseFont), base);
    pdf_dict_put(ctx, f, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int save(fz_context* ctx, pdf_document* doc, const char* path) {
  int failed = 0;
  fz_try(ctx) {
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    opts.do_garbage = 1;
    pdf_save_document(ctx, doc, path, &opts);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int add_fonts(fz_context* ctx, pdf_document* doc, int number, const char* const* names, pdf_obj* const* objects,
              int count) {
  int failed = 0;
  fz_try(ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, number);
    pdf_obj* res = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    pdf_obj* fonts = ensure_dict(ctx, res, PDF_NAME(Font));
    for (int i = 0; i < count; ++i) pdf_dict_puts(ctx, fonts, names[i], objects[i]);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

template <class T>
struct ById : std::false_type {};
template <class T>
struct ById<sidecar::ById<T>> : std::true_type {};

// How many marks each of the first `count` pages has, to size its operators' text once.
std::vector<std::size_t> marks_per_page(const sidecar::SidecarState& all, int count) {
  std::vector<std::size_t> n(static_cast<std::size_t>(count), 0);
  std::apply(
      [&](auto... member) {
        auto tally = [&](auto m) {
          using Field = std::remove_cvref_t<decltype(all.*m)>;
          if constexpr (ById<Field>::value) {
            if constexpr (requires(const typename Field::mapped_type& r) { r.page_index; }) {
              for (const auto& [id, r] : all.*m)
                if (r.page_index < n.size()) ++n[r.page_index];
            }
          }
        };
        (tally(member), ...);
      },
      sidecar::SidecarState::tessaline_members());
  return n;
}

// Deflated bytes in memory that is not cleared first (the bound is far larger than the result).
// The document reads them in place: they are kept until it has been saved.
struct Packed {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  Packed() = default;
  Packed(const Packed&) = delete;
  Packed& operator=(const Packed&) = delete;
  ~Packed() { std::free(data); }
};

// The deflater of this thread, made on its first page and reset for each next one: its state
// costs more to set up than a page's marks take to compress.
z_stream* page_deflater() {
  struct Owner {
    z_stream z{};
    bool ready = deflateInit(&z, Z_BEST_SPEED) == Z_OK;
    ~Owner() {
      if (ready) deflateEnd(&z);
    }
  };
  thread_local Owner owner;
  if (!owner.ready || deflateReset(&owner.z) != Z_OK) return nullptr;
  return &owner.z;
}

// The page's operators after the Q that closes its own content, as one zlib stream (the format
// a FlateDecode stream holds), at the fastest level: the marks are hundreds of kilobytes of
// operator text a page, and the fastest level still shrinks it about sixfold. The Q goes in
// front of the text where it lies (its room is reserved), not into a copy of it.
bool deflate_marks(std::string ops, Packed& out) {
  z_stream* z = page_deflater();
  if (!z) return false;
  ops.insert(0, "\nQ\n");
  const uLong bound = deflateBound(z, static_cast<uLong>(ops.size()));
  out.data = static_cast<unsigned char*>(std::malloc(bound));
  if (!out.data) return false;
  z->next_in = reinterpret_cast<Bytef*>(ops.data());
  z->avail_in = static_cast<uInt>(ops.size());
  z->next_out = out.data;
  z->avail_out = static_cast<uInt>(bound);
  if (deflate(z, Z_FINISH) != Z_STREAM_END) return false;
  out.size = static_cast<std::size_t>(z->total_out);
  return out.size > 0;
}

// Runs `page(i)` for every page in order, on the caller's thread: the export starts no thread of
// its own. False when a page failed or memory ran out.
template <class PageWork>
bool every_page(std::size_t pages, PageWork page) {
  for (std::size_t i = 0; i < pages; ++i) {
    try {
      if (!page(i)) return false;
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }
  return true;
}

// The standard fonts, asked for by name by each page that sets text in them: the document holds
// one font object per name, made on the first request.
class StandardFonts {
 public:
  StandardFonts(fz_context* ctx, pdf_document* doc) : ctx_(ctx), doc_(doc) {}
  ~StandardFonts() {
    for (auto& [name, font] : fonts_) pdf_drop_obj(ctx_, font);
  }
  StandardFonts(const StandardFonts&) = delete;
  StandardFonts& operator=(const StandardFonts&) = delete;
  // Null when the font object could not be made (the context holds the error).
  pdf_obj* request(const char* name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
    pdf_obj* font = nullptr;
    if (standard_font(ctx_, doc_, name, &font)) return nullptr;
    fonts_.emplace(name, font);
    return font;
  }

 private:
  fz_context* ctx_;
  pdf_document* doc_;
  std::map<std::string, pdf_obj*> fonts_;
};

}  // namespace

base::Result<std::vector<uint8_t>> flatten_patches(std::span<const uint8_t> pdf_bytes,
                                                   const std::vector<shared::score_patch::ScorePatch>& patches) {
  return shared::score_patch_engine::flatten_patches(pdf_bytes, patches);
}

base::Result<void> export_pdf_with_audio_qr(std::span<const uint8_t> pdf_bytes, const sidecar::SidecarState& sidecar,
                                            const std::filesystem::path& out_path,
                                            const std::vector<shared::qr_export::QrPin>& pins,
                                            const shared::qr_export::QrLayoutOptions& qr_options, float ink_scale) {
  auto engine = pdf::bind_pdfium();
  if (!engine) return base::err(engine.error());
  std::vector<shared::score_patch::ScorePatch> patches;
  for (const auto& [id, p] : sidecar.score_patches) patches.push_back(p);
  auto flat = flatten_patches(pdf_bytes, patches);
  if (!flat) return base::err(flat.error());

  // Each page's deflated marks, read in place by the document until it is saved: made before
  // the document so that they outlive it.
  std::vector<Packed> deflated;
  Context c(pdf::engine_context(**engine));
  if (!c.ctx) return base::err("The PDF engine could not start.");
  if (open_pdf_document(c.ctx, flat->data(), flat->size(), &c.doc)) return base::err(caught(c.ctx));
  int count = 0;
  if (page_count(c.ctx, c.doc, &count)) return base::err(caught(c.ctx));
  count = std::min(count, 65535);
  const float scale = effective_ink_scale(ink_scale);

  std::vector<PageFrame> frames(static_cast<std::size_t>(count));
  std::vector<shared::qr_export::QrPoint> sizes(static_cast<std::size_t>(count));
  for (int p = 0; p < count; ++p) {
    const auto i = static_cast<std::size_t>(p);
    if (page_boxes(c.ctx, c.doc, p, &frames[i])) return base::err(caught(c.ctx));
    sizes[i] = {frames[i].width, frames[i].height};
  }
  std::vector<const shared::qr_export::QrPagePlan*> plan_of(static_cast<std::size_t>(count), nullptr);
  std::vector<shared::qr_export::QrPagePlan> plans;
  if (!pins.empty()) plans = shared::qr_export::layout_qr_pages(sizes, pins, qr_options);
  for (const auto& plan : plans)
    if (plan.page < count) plan_of[plan.page] = &plan;

  StandardFonts standard(c.ctx, c.doc);
  const auto faces = embedded_faces(c.ctx, c.doc);
  EmbeddedFaces& fallback = *faces;
  const std::vector<std::size_t> on_page = marks_per_page(sidecar, count);
  // Every page's operators first, written and deflated, then each put on its page.
  struct Written {
    std::vector<uint8_t> alphas;
    bool uses_font = false, uses_italic = false;
    std::vector<std::string> faces;
    std::vector<QrLink> links;
    fz_rect grown{};
  };
  std::vector<Written> written(static_cast<std::size_t>(count));
  // Each page's operators are deflated at the fastest level as they are written (the save would
  // otherwise deflate them at the default level, slowly).
  deflated = std::vector<Packed>(static_cast<std::size_t>(count));
  const bool pages_ok = every_page(static_cast<std::size_t>(count), [&](std::size_t i) {
    const auto p = static_cast<int>(i);
    PageContent content;
    content.reserve(on_page[i] * 320 + 3);  // and the Q put in front of the marks
    content.set_fallback(&fallback);
    const PageFrame& frame = frames[i];
    const InkPage ink =
        ink_page(sidecar, frame.width, frame.height, scale, static_cast<uint16_t>(p), fallback.loaded(Face::Music),
                 fallback.loaded(Face::Bravura), fallback.loaded(Face::Text));
    write_ink(content, ink);
    write_stamps(content, ink);
    guides(content, ink);
    staff_bars(content, ink);
    masking_tapes(content, ink);  // last: tape covers every other mark
    Written& w = written[i];
    if (const shared::qr_export::QrPagePlan* plan = plan_of[i]) {
      // The media box as shown, grown there and turned and moved back.
      const fz_rect shown_media = fz_transform_rect(frame.media, fz_invert_matrix(frame.to_page));
      const float left = shown_media.x0, top = shown_media.y1;
      const float g = plan->content_offset.first;
      w.grown = fz_transform_rect(
          fz_make_rect(left - g, top - plan->new_size.second, left - g + plan->new_size.first, top), frame.to_page);
      w.links = draw_qr_plan(content, *plan, left - g, top);
      for (QrLink& l : w.links) {
        const fz_rect r = fz_transform_rect(fz_make_rect(l.left, l.bottom, l.right, l.top), frame.to_page);
        l.left = r.x0, l.bottom = r.y0, l.right = r.x1, l.top = r.y1;
      }
    }
    w.alphas.assign(content.alphas().begin(), content.alphas().end());
    w.uses_font = content.uses_font();
    w.uses_italic = content.uses_italic_font();
    w.faces.assign(content.fallback_fonts().begin(), content.fallback_fonts().end());
    if (content.empty()) return true;
    std::string ops = content.take_operators();
    // The marks are written in the frame the page is shown in, then turned and moved back with
    // it into the page's own space.
    if (!fz_is_identity(frame.to_page)) {
      const fz_matrix& m = frame.to_page;
      ops.insert(0, fmt::format("{:.4f} {:.4f} {:.4f} {:.4f} {:.4f} {:.4f} cm\n", m.a, m.b, m.c, m.d, m.e, m.f));
    }
    return deflate_marks(std::move(ops), deflated[i]);
  });
  if (!pages_ok) return base::err("The marks could not be compressed.");
  // The QR pass grows a page's box only from the box it has; the plans are met in their order.
  for (const auto& plan : plans)
    if (plan.page < count && !frames[plan.page].has_media)
      return base::err(fmt::format("page {} has no media box", plan.page + 1));
  pdf_obj* head = nullptr;
  if (plain_stream(c.ctx, c.doc, "q\n", &head)) return base::err(caught(c.ctx));
  for (int p = 0; p < count; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const Written& w = written[i];
    const shared::qr_export::QrPagePlan* plan = plan_of[i];
    std::vector<float> rects;
    std::vector<const char*> urls;
    for (const auto& l : w.links) {
      rects.insert(rects.end(), {l.left, l.bottom, l.right, l.top});
      urls.push_back(l.url.c_str());
    }
    pdf_obj* font = w.uses_font ? standard.request("Helvetica") : nullptr;
    if (w.uses_font && !font) return base::err(caught(c.ctx));
    const Packed& ops = deflated[i];
    if (add_to_page(c.ctx, c.doc, p, head, ops.data, ops.size, w.alphas.data(), static_cast<int>(w.alphas.size()),
                    w.uses_font ? 1 : 0, font, plan ? &w.grown : nullptr, rects.data(), urls.data(),
                    static_cast<int>(w.links.size())))
      return base::err(caught(c.ctx));
    std::vector<const char*> names;
    std::vector<pdf_obj*> objects;
    for (const auto& name : w.faces) {
      names.push_back(name.c_str());
      objects.push_back(fallback.object_of(name));
    }
    if (w.uses_italic) {
      pdf_obj* italic = standard.request("Times-Italic");
      if (!italic) return base::err(caught(c.ctx));
      names.push_back(PageContent::kItalicFontName);
      objects.push_back(italic);
    }
    if (!names.empty() && add_fonts(c.ctx, c.doc, p, names.data(), objects.data(), static_cast<int>(names.size())))
      return base::err(caught(c.ctx));
  }
  pdf_drop_obj(c.ctx, head);

  // Written in place: a save that fails part way leaves what it wrote (the callers write through
  // a scratch file of their own).
  if (save(c.ctx, c.doc, out_path.string().c_str()))
    return base::err(fmt::format("The PDF could not be written: {}.", caught(c.ctx)));
  return {};
}

}  // namespace client::export_
