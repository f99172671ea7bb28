#include "client/src/pdf/engine.hpp"
#include "base/src/file_bytes.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#if defined(__linux__)
#include <pthread.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "client/src/pdf/mupdf_steps.hpp"
#include "client/src/pdf/open_keeping.hpp"
#include "client/src/pdf/page_boxes.hpp"

namespace client::pdf {
namespace {

// One lock for the whole engine, held by a bound instance for its whole life. The last holder of
// an instance may be another thread than the one that bound it (a document handed to a worker is
// closed there), and a mutex may only be unlocked by the thread that locked it: so the lock is a
// flag guarded by a mutex, which any thread can take and give back.
class EngineLock {
 public:
  bool try_take() {
    std::lock_guard<std::mutex> l(m_);
    if (taken_) return false;
    taken_ = true;
    return true;
  }
  void take() {
    std::unique_lock<std::mutex> l(m_);
    free_.wait(l, [this] { return !taken_; });
    taken_ = true;
  }
  void give_back() {
    {
      std::lock_guard<std::mutex> l(m_);
      taken_ = false;
    }
    free_.notify_one();
  }

 private:
  std::mutex m_;
  std::condition_variable free_;
  bool taken_ = false;
};

// Never destroyed: a loader thread may still give the lock back while the program exits.
EngineLock& engine_lock() {
  static EngineLock* const lock = new EngineLock;
  return *lock;
}
std::atomic<bool> g_lock_held{false};
std::atomic<std::size_t> g_lock_waiters{0};
std::atomic<std::uint64_t> g_light_sizes{0};
std::atomic<std::uint64_t> g_shared_opens{0};
std::atomic<std::size_t> g_documents_open{0};
// The thread that bound the one live instance (there is at most one, by the lock).
std::atomic<std::thread::id> g_holder{};

void take_engine_lock() {
  if (engine_lock().try_take()) return;
  ++g_lock_waiters;
  engine_lock().take();
  --g_lock_waiters;
}

// Owns the MuPDF context and the lock; shared by the engine and every document opened through
// it, so the context (and the lock) live until the last of them is dropped.
struct Context {
  fz_context* ctx = nullptr;
  bool holds_lock = false;
  ~Context() {
    if (ctx) fz_drop_context(ctx);
    if (!holds_lock) return;
    g_holder = std::thread::id{};
    g_lock_held = false;
    engine_lock().give_back();
  }
};

std::string caught(fz_context* ctx) {
  const char* m = fz_caught_message(ctx);
  std::string s = (m && *m) ? m : "unknown engine error";
  return s;
}

// ---- plain C-style helpers: fz_try uses setjmp, so no C++ objects with destructors live in
// the frames below --------------------------------------------------------------------------

// The page objects of the document in order, so that looking up page i is one step instead of a
// walk through the page tree past every page before it: reading every page's size would otherwise
// cost time growing with the square of the page count. The document is only read, never edited,
// so the list stays true.
//
// The list is made here rather than with the engine's own page map: while that map is loaded,
// every page lookup (the engine's own page loads included) hands out a reference to the page
// object that nothing gives back, so each page read stayed in memory until the process ended.
//
// The list is filled in memory the caller owns, so that the references already kept can be given
// back whatever happens.
struct PageList {
  pdf_obj** out;  // room for `count`
  int count;
  int kept = 0;
  bool ok = true;
  // A document is read to at most 65,535 pages (`capped`): the pages of a longer tree past those
  // are not listed, nor walked, and the list of the first ones stands. A tree with more pages
  // than it counts otherwise is read another way than the engine reads it.
  bool capped = false;
  bool full() const { return capped && kept >= count; }
};

constexpr int kMaxDocumentPages = 65535;  // the pages a document is read to
constexpr std::size_t kMappedFromPage = 64;  // no page before this one is found through the page map
constexpr int kDeepestPageTree = 64;  // deeper than any real tree: a loop in a damaged file ends here

// A tree node is a dictionary of type /Pages, or one without a type that has /Kids; anything else
// is a page.
void collect_pages(fz_context* ctx, pdf_obj* node, int depth, PageList* list) {
  if (depth > kDeepestPageTree) {
    list->ok = false;
    return;
  }
  pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
  const int n = pdf_array_len(ctx, kids);
  for (int i = 0; i < n && list->ok && !list->full(); ++i) {
    pdf_obj* kid = pdf_array_get(ctx, kids, i);
    if (!pdf_is_dict(ctx, kid)) continue;
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    const bool tree = type ? pdf_name_eq(ctx, type, PDF_NAME(Pages))
                           : pdf_is_array(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Kids)));
    if (tree) {
      collect_pages(ctx, kid, depth + 1, list);
    } else if (list->kept >= list->count) {
      list->ok = false;
    } else {
      list->out[list->kept] = pdf_keep_obj(ctx, pdf_resolve_indirect_chain(ctx, kid));
      ++list->kept;
    }
  }
}

// 1 when the list holds exactly the document's pages in order.
int list_pages(fz_context* ctx, fz_document* doc, PageList* list) {
  volatile int made = 0;
  fz_try(ctx) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    if (!pdf) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is not a PDF");
    collect_pages(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages"), 0, list);
    // The list must name the very pages the engine finds by number; a tree it reads another way
    // (repaired, or with odd kids) is looked up page by page instead.
    const int n = list->count;
    made = list->ok && list->kept == n && n > 0 &&
           pdf_resolve_indirect_chain(ctx, pdf_lookup_page_obj(ctx, pdf, 0)) == list->out[0] &&
           pdf_resolve_indirect_chain(ctx, pdf_lookup_page_obj(ctx, pdf, n - 1)) == list->out[n - 1];
  }
  fz_catch(ctx) { made = 0; }
  return made;
}

void drop_pages(fz_context* ctx, pdf_obj** objs, int n) {
  for (int i = 0; i < n; ++i) pdf_drop_obj(ctx, objs[i]);
}

// The engine finds a page by number by walking the page tree's kids in order, and the walk parses
// every page before the one asked for and keeps what it parsed: a flat tree (the common shape of
// a score joined from many files) drawn at page 1,000 holds the dictionaries of all 999 pages
// before it. The engine's page map finds a page by its object number instead. Made by one walk
// over the whole tree, whose parsed pages then go (nothing else holds them). 1 when made.
int map_page_tree(fz_context* ctx, fz_document* doc) {
  volatile int made = 0;
  fz_try(ctx) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    if (!pdf) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is not a PDF");
    pdf_load_page_tree(ctx, pdf);
    made = 1;
    pdf_clear_xref(ctx, pdf);
  }
  fz_catch(ctx) {}
  return made;
}

void unmap_page_tree(fz_context* ctx, fz_document* doc) {
  fz_try(ctx) {
    if (pdf_document* pdf = pdf_document_from_fz_document(ctx, doc)) pdf_drop_page_tree(ctx, pdf);
  }
  fz_catch(ctx) {}
}

// How many of the document's objects the engine holds parsed.
std::size_t objects_parsed(fz_context* ctx, fz_document* doc) {
  volatile std::size_t held = 0;
  fz_try(ctx) {
    if (pdf_document* pdf = pdf_document_from_fz_document(ctx, doc)) {
      const int n = pdf_xref_len(ctx, pdf);
      for (int i = 1; i < n; ++i)
        if (pdf_xref_entry* e = pdf_get_xref_entry_no_null(ctx, pdf, i); e && e->obj) held = held + 1;
    }
  }
  fz_catch(ctx) {}
  return held;
}

int count_pages(fz_context* ctx, fz_document* doc, int* out) {
  int failed = 0;
  fz_try(ctx) { *out = fz_count_pages(ctx, doc); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// The page's shown size from its page object alone (boxes, /UserUnit and /Rotate, inherited
// where the page does not say), the same rectangle as the bounds of the loaded page, without
// loading the page's annotations and links.
// `page` is the page's object when the caller has it, else null.
int bound_page(fz_context* ctx, fz_document* doc, int number, pdf_obj* page, fz_rect* out) {
  int failed = 0;
  fz_try(ctx) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    if (!pdf) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is not a PDF");
    fz_rect mediabox;
    fz_matrix ctm;
    pdf_page_obj_transform(ctx, page ? page : pdf_lookup_page_obj(ctx, pdf, number), &mediabox, &ctm);
    *out = fz_transform_rect(mediabox, ctm);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// The object number and generation of the page tree's root, when the catalog names it by
// reference. 1 when found.
int page_tree_root(fz_context* ctx, fz_document* doc, int* num, int* gen) {
  volatile int found = 0;
  fz_try(ctx) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    pdf_obj* root = pdf ? pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages") : nullptr;
    if (root && pdf_is_indirect(ctx, root)) {
      *num = pdf_to_num(ctx, root);
      *gen = pdf_to_gen(ctx, root);
      found = 1;
    }
  }
  fz_catch(ctx) { found = 0; }
  return found;
}

// Where the cross-reference table puts an object: its kind ('n' in the file at `*ofs`, 'o' in the
// object stream numbered `*ofs` at index `*gen`), or 0 when it has no entry.
char xref_place(fz_context* ctx, fz_document* doc, int num, int64_t* ofs, int* gen) {
  volatile char kind = 0;
  fz_try(ctx) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    if (pdf && num > 0 && num < pdf_xref_len(ctx, pdf)) {
      pdf_xref_entry* e = pdf_get_xref_entry(ctx, pdf, num);
      // An entry the engine has replaced in memory is no longer what the file says.
      if (e && !e->stm_buf && (e->type == 'n' || e->type == 'o')) {
        kind = e->type;
        *ofs = e->ofs;
        *gen = e->gen;
      }
    }
  }
  fz_catch(ctx) { kind = 0; }
  return kind;
}

// The decoded bytes of an object stream and its /N and /First, or nullptr.
fz_buffer* object_stream(fz_context* ctx, fz_document* doc, int num, int* count, int* first) {
  fz_buffer* volatile buf = nullptr;
  fz_try(ctx) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    if (!pdf) fz_throw(ctx, FZ_ERROR_GENERIC, "the document is not a PDF");
    pdf_obj* dict = pdf_load_object(ctx, pdf, num);
    *count = pdf_dict_get_int(ctx, dict, PDF_NAME(N));
    *first = pdf_dict_get_int(ctx, dict, PDF_NAME(First));
    pdf_drop_obj(ctx, dict);
    buf = pdf_load_stream_number(ctx, pdf, num);
  }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, buf);
    buf = nullptr;
  }
  return buf;
}

// Draws the page into `dst`.
int render(fz_context* ctx, fz_document* doc, int number, int w, int h, unsigned char* dst, fz_cookie* cookie) {
  fz_page* volatile page = nullptr;
  fz_pixmap* volatile pix = nullptr;
  fz_device* volatile dev = nullptr;
  int failed = 0;
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    fz_rect b = fz_bound_page(ctx, page);
    float bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    if (!(bw > 0) || !(bh > 0)) fz_throw(ctx, FZ_ERROR_GENERIC, "the page has no area");
    fz_matrix ctm = fz_concat(fz_translate(-b.x0, -b.y0), fz_scale(w / bw, h / bh));
    // An RGB pixmap without alpha over the first three quarters of the caller's buffer, which
    // arrive filled with 255, white paper: every pixel of a page drawn over paper is opaque, so
    // painting an alpha channel only costs time (the caller widens the pixels to RGBA after).
    pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), w, h, nullptr, 0, w * 3, dst);
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    fz_run_page(ctx, page, dev, ctm, cookie);  // contents, annotations and form fields
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// Searches one page; fills up to max quads and marks. Returns -1 on failure, else the number of
// quads found (which may equal max: the caller retries with more room).
// The page's text as the engine reads it for a search or a copy, its contents run under the
// cookie, which the watchdog aborts as it aborts a render: a page of forms nested within forms
// would otherwise be read for minutes while every other PDF job waits for the engine.
fz_stext_page* read_stext(fz_context* ctx, fz_page* page, fz_cookie* cookie) {
  fz_stext_page* text = fz_new_stext_page(ctx, fz_bound_page(ctx, page));
  fz_device* volatile dev = nullptr;
  fz_try(ctx) {
    dev = fz_new_stext_device(ctx, text, nullptr);
    fz_run_page_contents(ctx, page, dev, fz_identity, cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) {
    fz_drop_stext_page(ctx, text);
    fz_rethrow(ctx);
  }
  return text;
}

int search(fz_context* ctx, fz_document* doc, int number, const char* needle, int* marks, fz_quad* quads, int max,
           fz_rect* bounds, fz_cookie* cookie) {
  fz_page* volatile page = nullptr;
  fz_stext_page* volatile text = nullptr;
  volatile int n = -1;
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    *bounds = fz_bound_page(ctx, page);
    text = read_stext(ctx, page, cookie);
    n = fz_search_stext_page(ctx, text, needle, marks, quads, max);
  }
  fz_always(ctx) {
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) { n = -1; }
  return n;
}

// The plain text of one page, lines separated by line breaks, in a buffer the caller drops.
// Returns nullptr on failure.
fz_buffer* page_text(fz_context* ctx, fz_document* doc, int number, fz_cookie* cookie) {
  fz_page* volatile page = nullptr;
  fz_stext_page* volatile text = nullptr;
  fz_buffer* volatile out = nullptr;
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    text = read_stext(ctx, page, cookie);
    out = fz_new_buffer_from_stext_page(ctx, text);
  }
  fz_always(ctx) {
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, out);
    out = nullptr;
  }
  return out;
}

int authenticate(fz_context* ctx, fz_document* doc) {
  volatile int ok = 0;
  fz_try(ctx) { ok = !fz_needs_password(ctx, doc) || fz_authenticate_password(ctx, doc, ""); }
  fz_catch(ctx) { ok = 0; }
  return ok;
}

int was_repaired(fz_context* ctx, fz_document* doc) {
  pdf_document* p = pdf_document_from_fz_document(ctx, doc);
  return p ? pdf_was_repaired(ctx, p) : 0;
}

// A page image of tens of megabytes is usually fresh memory, and faulting it in 4 KiB pages costs
// more than painting the page; large pages cut that to a few faults. Only advice: where the system
// has no large pages for us, nothing changes.
void advise_huge_pages(uint8_t* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Widens n RGB pixels at the start of `p` to RGBA with an opaque alpha, in place (the memory
// holds 4 n bytes). From the end backwards: a pixel's RGBA bytes start at or after where its RGB
// bytes did, so nothing is overwritten before it is read; a group of pixels is read whole before
// it is written.
void widen_rgb_scalar(uint8_t* p, std::size_t from, std::size_t to) {
  for (std::size_t i = to; i-- > from;) {
    const uint8_t r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    p[4 * i] = r;
    p[4 * i + 1] = g;
    p[4 * i + 2] = b;
    p[4 * i + 3] = 255;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TESSALINE_WIDEN_SSSE3 1
// Four pixels a step: twelve bytes read (sixteen loaded; the four past them belong to pixels not
// yet written), sixteen written.
__attribute__((target("ssse3"))) void widen_rgb_ssse3(uint8_t* p, std::size_t n) {
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Groups whose sixteen-byte load stays inside the 4 n bytes.
  std::size_t groups = n >= 2 ? (n - 2) / 4 : 0;
  widen_rgb_scalar(p, groups * 4, n);
  for (std::size_t g = groups; g-- > 0;) {
    const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12 * g));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * g), _mm_or_si128(_mm_shuffle_epi8(rgb, shuffle), alpha));
  }
}
#endif

void widen_rgb(uint8_t* p, std::size_t n) {
#if defined(TESSALINE_WIDEN_SSSE3)
  if (__builtin_cpu_supports("ssse3")) return widen_rgb_ssse3(p, n);
#endif
  widen_rgb_scalar(p, 0, n);
}

// Paints `n` bytes white (255) for a page to be drawn over. An image of tens of megabytes does not
// stay in the processor's caches: a plain fill first reads every cache line it writes and later
// writes it back, where stores that bypass the caches only write, in about half the time, and the
// drawing that follows reads back only the lines under its marks. A smaller image mostly stays in
// the shared cache, where a page painted all over (fills, shadings, images) finds it again: there
// the plain fill is quicker.
constexpr std::size_t kBypassingFillBytes = std::size_t{16} << 20;

void fill_white(uint8_t* p, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (n >= kBypassingFillBytes) {
    std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16;
    std::memset(p, 255, head);
    const __m128i white = _mm_set1_epi8(-1);
    std::size_t i = head;
    for (; i + 64 <= n; i += 64) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), white);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i + 16), white);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i + 32), white);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i + 48), white);
    }
    // The bypassing stores are seen by whoever reads the pixels next (the engine on this thread,
    // or the frame once the image is sent) only after this fence.
    _mm_sfence();
    std::memset(p + i, 255, n - i);
    return;
  }
#endif
  std::memset(p, 255, n);
}

// PDF readers accept a header anywhere in the first 1024 bytes.
bool has_pdf_header(std::span<const uint8_t> bytes) {
  std::size_t n = std::min<std::size_t>(bytes.size(), 1024);
  static const char tag[] = "%PDF-";
  for (std::size_t i = 0; i + 5 <= n; ++i)
    if (std::memcmp(bytes.data() + i, tag, 5) == 0) return true;
  return false;
}

// The same over the first 1024 bytes of an open file.
bool file_has_pdf_header(int fd) {
  std::uint8_t head[1024];
  ssize_t n = 0;
  do n = ::pread(fd, head, sizeof head, 0);
  while (n < 0 && errno == EINTR);
  return n > 0 && has_pdf_header(std::span<const uint8_t>(head, std::size_t(n)));
}

// Watches the render in progress from a thread of its own and asks the engine to give it up
// (through the render's cookie, which the engine looks at between operations) when it runs past
// its bounds or when the caller no longer wants the page. The engine lock lets one render run at
// a time in the process, so one watchdog serves them all; its thread starts with the first
// render. It looks every 10 ms while a render runs, woken by a timer the render arms as it begins
// and disarms as it ends: a page drawn in less than that never wakes it, where a wake-up at each
// page's start costs two thread switches on the drawing processor. Without such a timer, the
// render's start wakes it and it looks every 10 ms by itself.
class Watchdog {
 public:
  enum class Verdict { Finished, TooLong, Stopped };

  Watchdog() = default;
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // At the process's end: the thread is told to stop and waited for.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    arm(std::chrono::nanoseconds(1));
    if (thread_.joinable()) thread_.join();
#if defined(__linux__)
    if (timer_ >= 0) ::close(timer_);
#endif
  }

  void begin(fz_cookie* cookie, std::function<bool()> stop) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) {
#if defined(__linux__)
        timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
#endif
        thread_ = std::thread([this] { run(); });
      }
      cookie_ = cookie;
      stop_ = std::move(stop);
      start_ = std::chrono::steady_clock::now();
      verdict_ = Verdict::Finished;
    }
    if (!arm(kLook)) wake_.notify_all();
  }

  // Ends the watch; after it the cookie is not touched again.
  Verdict end() {
    Verdict v;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cookie_ = nullptr;
      stop_ = nullptr;
      v = verdict_;
    }
    arm(std::chrono::nanoseconds(0));
    return v;
  }

 private:
  static constexpr std::chrono::milliseconds kLook{10};

  // Sets the timer to go off after `first` and every 10 ms from then on (0: never); false when
  // there is no timer.
  bool arm(std::chrono::nanoseconds first) {
#if defined(__linux__)
    if (timer_ < 0) return false;
    auto spec = [](std::chrono::nanoseconds d) {
      return timespec{static_cast<time_t>(d.count() / 1000000000), static_cast<long>(d.count() % 1000000000)};
    };
    const itimerspec when{first.count() ? spec(kLook) : timespec{}, spec(first)};
    return ::timerfd_settime(timer_, 0, &when, nullptr) == 0;
#else
    (void)first;
    return false;
#endif
  }

  // Until the timer goes off (or, without one, 10 ms or a wake-up); with the lock held again.
  void pause(std::unique_lock<std::mutex>& lock) {
#if defined(__linux__)
    if (timer_ >= 0) {
      lock.unlock();
      uint64_t expired = 0;
      while (::read(timer_, &expired, sizeof expired) < 0 && errno == EINTR) {}
      lock.lock();
      return;
    }
#endif
    if (!cookie_ || verdict_ != Verdict::Finished)
      wake_.wait(lock);
    else
      wake_.wait_for(lock, kLook);
  }

  void run() {
    // Named for itself: a thread takes its starter's name otherwise, and the first render may
    // come from any worker.
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "pdf-watchdog");
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      pause(lock);
      if (stopping_ || !cookie_ || verdict_ != Verdict::Finished) continue;
      const auto elapsed = std::chrono::steady_clock::now() - start_;
      // Without a timer a wake-up comes as the render begins as well: it is not yet time to look.
      if (elapsed < kLook - std::chrono::milliseconds(1)) continue;
      const double seconds = std::chrono::duration<double>(elapsed).count();
      if (seconds > kRenderSeconds || cookie_->progress > kRenderWork)
        verdict_ = Verdict::TooLong;
      else if (stop_ && stop_())
        verdict_ = Verdict::Stopped;
      if (verdict_ != Verdict::Finished) cookie_->abort = 1;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
#if defined(__linux__)
  int timer_ = -1;
#endif
  bool stopping_ = false;
  fz_cookie* cookie_ = nullptr;
  std::function<bool()> stop_;
  std::chrono::steady_clock::time_point start_;
  Verdict verdict_ = Verdict::Finished;
};

// Destroyed at the process's end, after every owner of render threads made after it (see
// prepare_engine_helpers): by then no render is watched.
Watchdog& watchdog() {
  static Watchdog w;
  return w;
}

class MuDocument final : public PdfDocument {
 public:
  MuDocument(std::shared_ptr<Context> c, fz_document* doc, base::SharedBytes bytes, int pages)
      : c_(std::move(c)), doc_(doc), bytes_(std::move(bytes)), pages_(pages) {
    g_documents_open.fetch_add(1, std::memory_order_relaxed);
  }
  ~MuDocument() override {
    g_documents_open.fetch_sub(1, std::memory_order_relaxed);
    drop_pages(c_->ctx, page_objs_.data(), kept_pages_);
    if (page_map_ == 1) unmap_page_tree(c_->ctx, doc_);
    fz_drop_document(c_->ctx, doc_);
  }

  std::size_t page_count() const override { return static_cast<std::size_t>(pages_); }

  // Whether the engine had to rebuild the file's cross-reference table to read it (a truncated
  // or damaged file): what it shows may be only part of what the file once held.
  bool repaired() const {
    pdf_document* pdf = pdf_document_from_fz_document(c_->ctx, doc_);
    return pdf && pdf_was_repaired(c_->ctx, pdf);
  }

  base::Result<PageSize> page_size(std::size_t page) override {
    TESSALINE_TRY_VOID(check(page));
    page_tree();
    return lone_page_size(page);
  }

  base::Result<PageSize> lone_page_size(std::size_t page) override {
    TESSALINE_TRY_VOID(check(page));
    fz_rect b;
    pdf_obj* obj = page_tree_ == 1 ? page_objs_[page] : nullptr;  // the list, when already made
    if (bound_page(c_->ctx, doc_, static_cast<int>(page), obj, &b)) return base::err(caught(c_->ctx));
    return PageSize{b.x1 - b.x0, b.y1 - b.y0};
  }

  std::vector<std::optional<PageSize>> page_sizes() override {
    auto light = read_sizes_lightly();
    std::vector<std::optional<PageSize>> out(static_cast<std::size_t>(pages_));
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (light && (*light)[i]) {
        out[i] = (*light)[i];
        g_light_sizes.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      auto s = page_size(i);  // what the light reader leaves: the engine's own reading
      if (s) out[i] = *s;
    }
    return out;
  }

  base::Result<RgbaImage> render_page(std::size_t page, uint32_t width, uint32_t height, std::vector<uint8_t>& buffer,
                                      std::function<bool()> stop) override {
    return draw(page, width, height, buffer, std::move(stop), 4);
  }
  base::Result<RgbaImage> render_page_rgb(std::size_t page, uint32_t width, uint32_t height,
                                          std::vector<uint8_t>& buffer, std::function<bool()> stop) override {
    return draw(page, width, height, buffer, std::move(stop), 3);
  }

  base::Result<RgbaImage> draw(std::size_t page, uint32_t width, uint32_t height, std::vector<uint8_t>& buffer,
                               std::function<bool()> stop, uint8_t channels) {
    TESSALINE_TRY_VOID(check(page));
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
      return base::err(fmt::format("A page cannot be rendered at {}x{} pixels.", width, height));
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.channels = channels;
    const std::size_t bytes = std::size_t{width} * height * channels;
    img.pixels = std::move(buffer);
    if (img.pixels.capacity() < bytes) {
      img.pixels = {};
      img.pixels.reserve(bytes);
      advise_huge_pages(img.pixels.data(), bytes);
    }
    // White paper, within the capacity (no new memory); RGBA is drawn as RGB in its first three
    // quarters and widened after. Bytes the buffer did not hold yet are made white as they are
    // added, those it held (an earlier page's pixels) by the fill.
    const std::size_t held = std::min(img.pixels.size(), bytes);
    img.pixels.resize(held);
    img.pixels.resize(bytes, 255);
    fill_white(img.pixels.data(), held);
    map_pages_for(page);
    fz_cookie cookie{};
    watchdog().begin(&cookie, std::move(stop));
    const int failed = render(c_->ctx, doc_, static_cast<int>(page), static_cast<int>(width), static_cast<int>(height),
                              img.pixels.data(), &cookie);
    // The engine ends a render it was asked to give up as if it had finished: the watchdog's
    // verdict tells.
    const Watchdog::Verdict verdict = watchdog().end();
    release_parsed_objects();
    if (verdict != Watchdog::Verdict::Finished || failed) buffer = std::move(img.pixels);  // the caller's again
    switch (verdict) {
      case Watchdog::Verdict::TooLong: return base::err(kRenderTooLong);
      case Watchdog::Verdict::Stopped: return base::err(kRenderStopped);
      case Watchdog::Verdict::Finished: break;
    }
    if (failed) return base::err(caught(c_->ctx));
    if (channels == 4) widen_rgb(img.pixels.data(), std::size_t{width} * height);
    return img;
  }

  base::Result<std::vector<std::vector<PointRect>>> find_text(std::size_t page, std::string_view needle) override {
    TESSALINE_TRY_VOID(check(page));
    std::vector<std::vector<PointRect>> hits;
    if (needle.empty()) return hits;
    map_pages_for(page);
    std::string q(needle);
    int max = 256;
    std::vector<int> marks;
    std::vector<fz_quad> quads;
    fz_rect b{};
    int n = 0;
    for (;;) {
      marks.assign(max, 0);
      quads.assign(max, fz_quad{});
      fz_cookie cookie{};
      watchdog().begin(&cookie, nullptr);
      n = search(c_->ctx, doc_, static_cast<int>(page), q.c_str(), marks.data(), quads.data(), max, &b, &cookie);
      if (watchdog().end() != Watchdog::Verdict::Finished) return base::err(kTextTooLong);
      if (n < 0) return base::err(caught(c_->ctx));
      if (n < max || max >= (1 << 20)) break;
      max *= 4;
    }
    for (int i = 0; i < n; ++i) {
      if (marks[i] || hits.empty()) hits.emplace_back();
      const fz_quad& qd = quads[i];
      float xs[4] = {qd.ul.x, qd.ur.x, qd.ll.x, qd.lr.x};
      float ys[4] = {qd.ul.y, qd.ur.y, qd.ll.y, qd.lr.y};
      PointRect r;
      r.left = *std::min_element(xs, xs + 4) - b.x0;
      r.right = *std::max_element(xs, xs + 4) - b.x0;
      r.top = *std::min_element(ys, ys + 4) - b.y0;
      r.bottom = *std::max_element(ys, ys + 4) - b.y0;
      hits.back().push_back(r);
    }
    return hits;
  }

  base::Result<std::string> text(std::size_t page) override {
    TESSALINE_TRY_VOID(check(page));
    map_pages_for(page);
    fz_cookie cookie{};
    watchdog().begin(&cookie, nullptr);
    fz_buffer* buf = page_text(c_->ctx, doc_, static_cast<int>(page), &cookie);
    if (watchdog().end() != Watchdog::Verdict::Finished) {
      fz_drop_buffer(c_->ctx, buf);
      return base::err(kTextTooLong);
    }
    if (!buf) return base::err(caught(c_->ctx));
    unsigned char* data = nullptr;
    std::size_t n = fz_buffer_storage(c_->ctx, buf, &data);
    std::string out(reinterpret_cast<const char*>(data), n);
    fz_drop_buffer(c_->ctx, buf);
    return out;
  }

 private:
  base::Result<void> check(std::size_t page) const {
    if (page >= static_cast<std::size_t>(pages_))
      return base::err(fmt::format("Page {} does not exist (the document has {}).", page + 1, pages_));
    return base::ok();
  }

  // The page list, made when the engine is first asked for a page size (those who ask read them
  // all; a document opened to draw or read one page does not pay for a walk of the whole tree).
  void page_tree() {
    if (page_tree_ >= 0) return;
    page_objs_.assign(static_cast<std::size_t>(pages_), nullptr);
    PageList list{page_objs_.data(), pages_};
    list.capped = pages_ == kMaxDocumentPages;
    page_tree_ = list_pages(c_->ctx, doc_, &list);
    kept_pages_ = list.kept;
    if (page_tree_ == 1) return;
    drop_pages(c_->ctx, page_objs_.data(), kept_pages_);
    kept_pages_ = 0;
    page_objs_ = {};
  }

  // The sizes the light reader finds over the file's own text; nothing where it cannot read the
  // tree. Object streams it needs are decoded once and kept for the call.
  std::optional<std::vector<std::optional<PageSize>>> read_sizes_lightly() {
    int root = 0, root_gen = 0;
    if (!page_tree_root(c_->ctx, doc_, &root, &root_gen) || root <= 0 || root_gen < 0) return std::nullopt;
    struct Stream {
      int number;
      fz_buffer* buffer;
      std::vector<std::pair<uint32_t, std::size_t>> index;
    };
    std::vector<Stream> streams;
    // A file not read into memory is read object by object where each lies (its text is taken
    // to end at its "endobj"), never whole: one buffer, read again for each object.
    const base::LateFileBytes* late = bytes_.late_file();
    const std::span<const uint8_t> file = late ? std::span<const uint8_t>() : std::span<const uint8_t>(*bytes_);
    const uint64_t file_size = late ? late->size_at_open() : file.size();
    std::vector<uint8_t> object;
    auto text_at = [&](uint64_t at) -> std::optional<std::span<const uint8_t>> {
      if (!late) return file.subspan(static_cast<std::size_t>(at));
      constexpr std::string_view kEnd = "endobj";
      for (std::size_t want = 4096; want <= (std::size_t(1) << 24); want *= 4) {
        if (!late->read_at(at, want, object)) return std::nullopt;
        if (std::search(object.begin(), object.end(), kEnd.begin(), kEnd.end()) != object.end() ||
            object.size() < want)
          return std::span<const uint8_t>(object);
      }
      return std::nullopt;
    };
    FindObject find = [&](uint32_t number, uint32_t generation) -> std::optional<ObjectText> {
      if (number > uint32_t(INT32_MAX)) return std::nullopt;
      int64_t ofs = 0;
      int gen = 0;
      const char kind = xref_place(c_->ctx, doc_, static_cast<int>(number), &ofs, &gen);
      if (kind == 'n') {
        if (uint32_t(gen) != generation || ofs < 0 || uint64_t(ofs) >= file_size) return std::nullopt;
        const auto text = text_at(uint64_t(ofs));
        if (!text) return std::nullopt;
        return ObjectText{*text, true};
      }
      if (kind != 'o' || generation != 0 || ofs <= 0 || ofs > INT32_MAX) return std::nullopt;
      auto it = std::find_if(streams.begin(), streams.end(), [&](const Stream& s) { return s.number == ofs; });
      if (it == streams.end()) {
        int count = 0, first = 0;
        fz_buffer* buf = object_stream(c_->ctx, doc_, static_cast<int>(ofs), &count, &first);
        streams.push_back({static_cast<int>(ofs), buf, {}});
        it = std::prev(streams.end());
        if (buf && count >= 0 && first >= 0) {
          unsigned char* data = nullptr;
          const std::size_t n = fz_buffer_storage(c_->ctx, buf, &data);
          if (auto index = object_stream_index({data, n}, std::size_t(count), std::size_t(first)))
            it->index = std::move(*index);
        }
      }
      if (!it->buffer || gen < 0 || std::size_t(gen) >= it->index.size() || it->index[gen].first != number)
        return std::nullopt;
      unsigned char* data = nullptr;
      const std::size_t n = fz_buffer_storage(c_->ctx, it->buffer, &data);
      return ObjectText{std::span<const uint8_t>(data, n).subspan(it->index[gen].second), false};
    };
    auto sizes = read_page_boxes(uint32_t(root), uint32_t(root_gen), std::size_t(pages_), find);
    for (const Stream& s : streams) fz_drop_buffer(c_->ctx, s.buffer);
    return sizes;
  }

  // The engine keeps every object it parsed for the document's life: the pages' dictionaries,
  // their link annotations (an engraver may give every note one), their contents' resources.
  // Every few pages drawn, those nothing else holds go, or a long score scrolled end to end would
  // hold the parsed objects of all its pages (about 0.1 MB a page); the page list keeps its own.
  // Not after every page: the walk over a long score's objects would come before its first image.
  void release_parsed_objects() {
    constexpr int kPagesBetweenReleases = 16;
    constexpr unsigned kStoreKeptPercent = 25;
    if (++drawn_since_release_ < kPagesBetweenReleases) return;
    drawn_since_release_ = 0;
    // The engine's store keeps what pages drew with (their fonts, decoded images) until it is
    // full, and its limit is far above what a page needs: a long score of pages engraved apart
    // held some 15 MB of fonts of pages long gone. What the last pages used is kept (the store
    // lets the least recently used go first); the rest goes, and with it the objects it held.
    fz_shrink_store(c_->ctx, kStoreKeptPercent);
    release_unheld_objects();
  }

  // The parsed objects nothing but the document holds go (the page list and the store keep theirs).
  void release_unheld_objects() {
    if (pdf_document* pdf = pdf_specifics(c_->ctx, doc_)) pdf_clear_xref(c_->ctx, pdf);
  }

  // The page map, made the first time a page half-way into the document or further is asked for:
  // the walk to such a page costs at least half of what the map does, and a document read or
  // drawn near its start never pays for a walk of the whole tree.
  void map_pages_for(std::size_t page) {
    if (page_map_ >= 0 || page < std::max(kMappedFromPage, static_cast<std::size_t>(pages_) / 2)) return;
    page_map_ = map_page_tree(c_->ctx, doc_);
  }

 public:
  std::size_t parsed_objects() const { return objects_parsed(c_->ctx, doc_); }

 private:
  std::shared_ptr<Context> c_;
  fz_document* doc_;
  int page_map_ = -1;  // -1 not tried, 1 made, 0 could not be made
  int drawn_since_release_ = 0;
  int page_tree_ = -1;  // -1 not tried, 1 made, 0 could not be made
  std::vector<pdf_obj*> page_objs_;  // the page list, when made; a reference kept on each
  int kept_pages_ = 0;
  base::SharedBytes bytes_;  // MuPDF reads from this memory for the document's life
  int pages_;
};

class MuEngine final : public PdfEngine {
 public:
  explicit MuEngine(std::shared_ptr<Context> c) : c_(std::move(c)) {}
  fz_context* context() const { return c_->ctx; }

  base::Result<std::unique_ptr<PdfDocument>> open_document(std::span<const uint8_t> bytes) override {
    if (bytes.empty()) return base::err("The file is empty.");
    if (!has_pdf_header(bytes)) return base::err("The file is not a PDF (it has no PDF header).");
    return open_shared(base::SharedBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }

  base::Result<std::unique_ptr<PdfDocument>> open_shared(base::SharedBytes own) {
    if (own.empty()) return base::err("The file is empty.");
    // A file whose bytes are not read yet is read from where they lie: the first page of a large
    // scan reads a few of its megabytes, not all of them.
    const base::LateFileBytes* late = own.late_file();
    if (!(late ? file_has_pdf_header(late->descriptor()) : has_pdf_header(*own)))
      return base::err("The file is not a PDF (it has no PDF header).");
    fz_context* ctx = c_->ctx;
    // Opened as a PDF at once: the header is checked above, and finding the handler by its
    // name among every kind of document the engine reads costs about as much as the opening itself.
    pdf_document* pdf = nullptr;
    if (late ? open_pdf_document_from_file(ctx, late->descriptor(), &pdf)
             : open_pdf_document(ctx, own->data(), own->size(), &pdf))
      return base::err(caught(ctx));
    fz_document* doc = &pdf->super;
    if (!authenticate(ctx, doc)) {
      fz_drop_document(ctx, doc);
      return base::err("The PDF is protected by a password.");
    }
    int pages = 0;
    if (count_pages(ctx, doc, &pages)) {
      std::string e = caught(ctx);
      fz_drop_document(ctx, doc);
      return base::err(e);
    }
    // A damaged file that yields no page at all is a failure, not an empty document.
    if (pages <= 0 && was_repaired(ctx, doc)) {
      fz_drop_document(ctx, doc);
      return base::err("The PDF is damaged and no page could be recovered.");
    }
    pages = std::clamp(pages, 0, kMaxDocumentPages);
    return std::unique_ptr<PdfDocument>(std::make_unique<MuDocument>(c_, doc, std::move(own), pages));
  }

 private:
  std::shared_ptr<Context> c_;
};

}  // namespace

base::Result<std::unique_ptr<PdfDocument>> open_document_keeping(PdfEngine& engine, base::SharedBytes bytes) {
  g_shared_opens.fetch_add(1, std::memory_order_relaxed);
  if (auto* mu = dynamic_cast<MuEngine*>(&engine)) return mu->open_shared(std::move(bytes));
  if (bytes.empty()) return base::err("The file is empty.");
  return engine.open_document(std::span<const uint8_t>(*bytes));
}

fz_context* engine_context(PdfEngine& engine) {
  auto* mu = dynamic_cast<MuEngine*>(&engine);
  return mu ? mu->context() : nullptr;
}

bool skip_pdfium_value(const char* value) {
  if (value == nullptr) return false;
  // Valid UTF-8 only; anything else counts as not set.
  const auto* s = reinterpret_cast<const unsigned char*>(value);
  while (*s) {
    unsigned char c = *s;
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || (extra == 1 && c < 0xC2) || (extra == 3 && c > 0xF4)) return false;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++s;
    for (int i = 0; i < extra; ++i, ++s) {
      if ((*s & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (*s & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
  }
  return true;
}

bool skip_pdfium() { return skip_pdfium_value(std::getenv("SKIP_PDFIUM")); }

void prepare_engine_helpers() { (void)watchdog(); }

bool repaired(const PdfDocument& doc) {
  const auto* mu = dynamic_cast<const MuDocument*>(&doc);
  return mu && mu->repaired();
}

bool engine_lock_held() { return g_lock_held.load(); }

std::uint64_t page_sizes_read_lightly() { return g_light_sizes.load(); }

std::optional<std::size_t> parsed_objects_held(const PdfDocument& doc) {
  const auto* mu = dynamic_cast<const MuDocument*>(&doc);
  if (!mu) return std::nullopt;
  return mu->parsed_objects();
}
std::uint64_t shared_documents_opened() { return g_shared_opens.load(); }
std::size_t documents_open() { return g_documents_open.load(); }

bool engine_lock_wanted() { return g_lock_waiters.load() > 0; }
std::size_t engine_lock_waiters() { return g_lock_waiters.load(); }

base::Result<std::unique_ptr<PdfEngine>> bind_pdfium() {
  if (g_holder.load() == std::this_thread::get_id())
    return base::err("This thread already holds a PDF engine instance.");
  auto c = std::make_shared<Context>();
  take_engine_lock();
  c->holds_lock = true;
  g_holder = std::this_thread::get_id();
  g_lock_held = true;
  c->ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!c->ctx) return base::err("The PDF engine could not be initialised (out of memory).");
  int failed = 0;
  fz_try(c->ctx) { fz_register_document_handlers(c->ctx); }
  fz_catch(c->ctx) { failed = 1; }
  if (failed) return base::err(caught(c->ctx));
  // MuPDF prints warnings about damaged files to stderr by default; the callers report errors.
  fz_set_warning_callback(
      c->ctx, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(
      c->ctx, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PdfEngine>(std::make_unique<MuEngine>(std::move(c)));
}

base::Result<std::unique_ptr<PdfDocument>> check_opens_document(const base::SharedBytes& bytes) {
  auto engine = bind_pdfium();
  // The check is the first step of loading the score, and words a failed bind as the load does.
  if (!engine) return base::err(std::string(kLoadErrorPrefix) + engine.error());
  auto doc = open_document_keeping(**engine, bytes);
  if (!doc) {
    base::diag_err("pdf", "the document did not open: " + doc.error());
    return base::err(kDamagedPdf);
  }
  if ((*doc)->page_count() == 0) {
    base::diag_err("pdf", "the document opened with no pages");
    return base::err(kDamagedPdf);
  }
  return std::move(*doc);
}

}  // namespace client::pdf
