#include "score_reader/src/pdf/score_pdf.hpp"

#include <qpdf/InputSource.hh>
#include <qpdf/QPDFExc.hh>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "base/src/file_bytes.hpp"
#include "base/src/hash.hpp"

#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/page_steps.hpp"
#include "score_reader/src/pdf/reading_mode.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"
#include "score_reader/src/pdf/support.hpp"
#include "score_reader/src/symbols/templates.hpp"

namespace score_reader::pdf {

std::string ExtractError::text() const {
  if (kind == ExtractErrorKind::PasswordProtected) return "the PDF is protected by a password";
  return "the PDF could not be read: " + message;
}

ScorePdf::ScorePdf(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ScorePdf::ScorePdf(ScorePdf&&) noexcept = default;
ScorePdf& ScorePdf::operator=(ScorePdf&&) noexcept = default;
ScorePdf::~ScorePdf() = default;

namespace {

// qpdf reading a file held open by descriptor, at offsets of its own (pread): the descriptor's
// own offset is shared with every other reader of the file (the page engine reads it too), and a
// long score is read from where its objects lie rather than held whole in memory.
class FileAtOffsets final : public InputSource {
 public:
  // `fd` stays open while this is used (its owner holds it); `size` is the file's length.
  FileAtOffsets(int fd, std::uint64_t size, std::string name);

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override { return name_; }
  qpdf_offset_t tell() override { return at_; }
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { at_ = 0; }
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char) override {
    if (at_ > 0) --at_;
  }

 private:
  // The byte at `at`, read through the window; -1 past the end or on a read error.
  int byte_at(qpdf_offset_t at);
  // Fills the window from `at`; false when nothing could be read there.
  bool fill(qpdf_offset_t at);

  int fd_;
  qpdf_offset_t size_;
  std::string name_;
  qpdf_offset_t at_ = 0;
  // A window of the file read ahead: the tokenizer asks for a little at a time.
  std::vector<char> window_;
  qpdf_offset_t window_at_ = 0;
};

constexpr std::size_t kWindow = 64 * 1024;

// Up to `n` bytes at `at`; what was read, or -1 on an error.
ssize_t read_at(int fd, char* out, std::size_t n, qpdf_offset_t at) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(at) + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += std::size_t(r);
  }
  return static_cast<ssize_t>(got);
}

FileAtOffsets::FileAtOffsets(int fd, std::uint64_t size, std::string name)
    : fd_(fd), size_(static_cast<qpdf_offset_t>(size)), name_(std::move(name)) {}

bool FileAtOffsets::fill(qpdf_offset_t at) {
  window_.resize(kWindow);
  const ssize_t n = read_at(fd_, window_.data(), kWindow, at);
  if (n < 0) throw std::runtime_error(name_ + ": the file could not be read: " + std::strerror(errno));
  window_.resize(std::size_t(n));
  window_at_ = at;
  return n > 0;
}

int FileAtOffsets::byte_at(qpdf_offset_t at) {
  if (at >= size_) return -1;
  if (at < window_at_ || at >= window_at_ + qpdf_offset_t(window_.size()))
    if (!fill(at)) return -1;
  return static_cast<unsigned char>(window_[std::size_t(at - window_at_)]);
}

qpdf_offset_t FileAtOffsets::findAndSkipNextEOL() {
  if (at_ >= size_) {
    last_offset = at_ = size_;
    return size_;
  }
  int c;
  while ((c = byte_at(at_)) >= 0 && c != '\r' && c != '\n') ++at_;
  if (c < 0) {
    at_ = size_;
    return size_;
  }
  const qpdf_offset_t eol = at_++;
  while ((c = byte_at(at_)) == '\r' || c == '\n') ++at_;
  return eol;
}

void FileAtOffsets::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t to = offset;
  if (whence == SEEK_CUR) to = at_ + offset;
  if (whence == SEEK_END) to = size_ + offset;
  if (to < 0) throw std::runtime_error(name_ + ": seek before the file's start");
  at_ = to;
}

size_t FileAtOffsets::read(char* buffer, size_t length) {
  last_offset = at_;
  if (at_ >= size_ || length == 0) return 0;
  const std::size_t want = std::size_t(std::min<qpdf_offset_t>(qpdf_offset_t(length), size_ - at_));
  std::size_t done = 0;
  // Large reads (a stream's data) go straight to the file; small ones through the window.
  if (want >= kWindow) {
    const ssize_t n = read_at(fd_, buffer, want, at_);
    if (n < 0) throw std::runtime_error(name_ + ": the file could not be read: " + std::strerror(errno));
    done = std::size_t(n);
  } else {
    while (done < want) {
      const qpdf_offset_t at = at_ + qpdf_offset_t(done);
      if (at < window_at_ || at >= window_at_ + qpdf_offset_t(window_.size()))
        if (!fill(at)) break;
      const std::size_t from = std::size_t(at - window_at_);
      const std::size_t n = std::min(want - done, window_.size() - from);
      std::memcpy(buffer + done, window_.data() + from, n);
      done += n;
    }
  }
  at_ += qpdf_offset_t(done);
  return done;
}


bool mentions_password(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s.find("password") != std::string::npos;
}

base::Unexpected fail(ExtractError e, ExtractError* why) {
  if (why) *why = e;
  return base::err(e.text());
}

std::vector<ObjRef> read_off_groups(QPDF& q) {
  std::vector<ObjRef> out;
  try {
    Handle props = entry(q.getRoot(), "/OCProperties");
    if (!props.isDictionary()) return out;
    Handle d = entry(props, "/D");
    if (!d.isDictionary()) return out;
    std::set<ObjRef> off;
    Handle base_state = entry(d, "/BaseState");
    if (base_state.isName() && base_state.getName() == "/OFF") {
      for (ObjRef r : listed_references(entry(props, "/OCGs"))) off.insert(r);
      for (ObjRef r : listed_references(entry(d, "/ON"))) off.erase(r);
    }
    for (ObjRef r : listed_references(entry(d, "/OFF"))) off.insert(r);
    out.assign(off.begin(), off.end());
  } catch (...) {}
  return out;
}

// How many pages the catalogue's page tree says it holds, when it says so (a positive count and
// a kid); 0 otherwise.
std::size_t declared_pages(QPDF& q) {
  try {
    Handle tree = entry(q.getRoot(), "/Pages");
    if (!tree.isDictionary()) return 0;
    Handle count = entry(tree, "/Count"), kids = entry(tree, "/Kids");
    if (!count.isInteger() || count.getIntValue() <= 0 || !kids.isArray() || kids.getArrayNItems() <= 0) return 0;
    return static_cast<std::size_t>(count.getIntValue());
  } catch (...) {
    return 0;
  }
}

// The page at `index` under `node`, found by the counts of the tree, reading only the nodes on
// the way down and their kids; none when the tree does not add up there. A node whose count is
// its number of kids holds pages only, and its kid is taken at once.
std::optional<Handle> page_by_counts(Handle node, std::size_t index) {
  constexpr int kDeepest = 64;  // deeper is a loop
  for (int depth = 0; depth < kDeepest; ++depth) {
    Handle kids = entry(node, "/Kids"), count = entry(node, "/Count");
    if (!kids.isArray() || !count.isInteger() || count.getIntValue() < 0) return std::nullopt;
    const int n = kids.getArrayNItems();
    const auto declared = static_cast<std::size_t>(count.getIntValue());
    if (index >= declared) return std::nullopt;
    if (declared == static_cast<std::size_t>(n)) {
      Handle kid = kids.getArrayItem(static_cast<int>(index));
      if (!kid.isDictionary() || kid.hasKey("/Kids")) return std::nullopt;
      return kid;
    }
    std::optional<Handle> next;
    std::size_t held = 0, next_index = 0;
    for (int k = 0; k < n; ++k) {
      Handle kid = kids.getArrayItem(k);
      if (!kid.isDictionary()) return std::nullopt;
      std::size_t here = 1;
      if (kid.hasKey("/Kids")) {
        Handle c = entry(kid, "/Count");
        if (!c.isInteger() || c.getIntValue() < 0) return std::nullopt;
        here = static_cast<std::size_t>(c.getIntValue());
      }
      if (!next && index < held + here) {
        next = kid;
        next_index = index - held;
      }
      held += here;
    }
    if (!next || held != declared) return std::nullopt;
    if (!next->hasKey("/Kids")) return next;
    node = *next;
    index = next_index;
  }
  return std::nullopt;
}

// What a page's reading depends on, as a key: the content's bytes (by hash and length), the
// resource dictionaries, the page's frame and the reading's kind.
std::string reading_key(const std::string& content, const Resources& resources, const ShownPage& shown, bool blind) {
  std::string key = fmt::format("{:016x}:{}:{}", base::fnv1a64(content), content.size(), blind ? 'b' : 's');
  for (const auto& r : resources) {
    const QPDFObjGen id = r.getObjGen();
    key += fmt::format(":{}.{}", id.getObj(), id.getGen());
  }
  const Matrix& m = shown.to_shown;
  key += fmt::format(":{}x{}:{},{},{},{},{},{}", shown.width, shown.height, m.a, m.b, m.c, m.d, m.e, m.f);
  return key;
}

}  // namespace

base::Result<ScorePdf> ScorePdf::load(std::span<const uint8_t> bytes, ExtractError* why) {
  return load(std::vector<uint8_t>(bytes.begin(), bytes.end()), why);
}

base::Result<ScorePdf> ScorePdf::load(std::vector<uint8_t>&& bytes, ExtractError* why) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  return opened(std::move(impl), why);
}

base::Result<ScorePdf> ScorePdf::load(std::shared_ptr<const std::vector<uint8_t>> bytes, ExtractError* why) {
  if (!bytes) return load(std::vector<uint8_t>{}, why);
  auto impl = std::make_unique<Impl>();
  impl->shared_bytes = std::move(bytes);
  return opened(std::move(impl), why);
}

base::Result<ScorePdf> ScorePdf::load_shared(const base::SharedBytes& bytes, ExtractError* why) {
  if (const base::LateFileBytes* late = bytes.late_file()) {
    auto impl = std::make_unique<Impl>();
    impl->file = bytes;
    impl->from_file = late;
    return opened(std::move(impl), why);
  }
  return load(bytes ? bytes.shared() : nullptr, why);
}

const std::vector<uint8_t>& ScorePdf::Impl::held_bytes() const {
  if (from_file) return *file;
  return shared_bytes ? *shared_bytes : bytes;
}

void ScorePdf::Impl::parse() {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  if (from_file) {
    q->processInputSource(
        std::make_shared<FileAtOffsets>(from_file->descriptor(), from_file->size_at_open(), "score.pdf"));
  } else {
    const std::vector<uint8_t>& held = held_bytes();
    q->processMemoryFile("score.pdf", reinterpret_cast<const char*>(held.data()), held.size(), "");
  }
  qpdf = std::move(q);
}

bool ScorePdf::Impl::forget_objects() {
  // Changes made in the document live in its objects: they stay.
  if (additions_decided) return false;
  // What held the old document's objects goes with them, before the bytes are parsed again: a long
  // file's cross-reference table is some megabytes, and two of them with the old objects beside
  // would be the reading's peak. What is kept by object number stays.
  fonts.clear();
  pages.clear();
  pages_listed = false;
  qpdf.reset();
  try {
    parse();
  } catch (...) {
    // The same bytes parsed once already: a failure now is the file's (read in place, changed on
    // disk since). Nothing more can be read of it; an empty document stands in, so that a caller
    // going on finds no pages rather than no document, and the failure goes to the reader.
    qpdf = std::make_unique<QPDF>();
    qpdf->emptyPDF();
    throw;
  }
  if (declared_pages == 0) listed_pages();
  return true;
}

void ScorePdf::forget_read_objects() const { impl_->forget_objects(); }

base::Result<ScorePdf> ScorePdf::opened(std::unique_ptr<Impl> impl, ExtractError* why) {
  try {
    impl->parse();
  } catch (const QPDFExc& e) {
    std::string msg = e.what();
    if (e.getErrorCode() == qpdf_e_password || mentions_password(msg))
      return fail({ExtractErrorKind::PasswordProtected, {}}, why);
    return fail({ExtractErrorKind::Unreadable, msg}, why);
  } catch (const std::exception& e) {
    std::string msg = e.what();
    if (mentions_password(msg)) return fail({ExtractErrorKind::PasswordProtected, {}}, why);
    return fail({ExtractErrorKind::Unreadable, msg}, why);
  }
  QPDF& q = *impl->qpdf;
  // A tree that does not say it holds pages is listed now, so that an empty or damaged one fails
  // to open with the parser's words.
  impl->declared_pages = declared_pages(q);
  if (impl->declared_pages == 0) {
    try {
      impl->pages = q.getAllPages();
    } catch (const std::exception& e) {
      return fail({ExtractErrorKind::Unreadable, e.what()}, why);
    }
    if (impl->pages.empty()) return fail({ExtractErrorKind::Unreadable, "no pages"}, why);
    impl->pages_listed = true;
  }
  impl->off_groups = read_off_groups(q);
  return ScorePdf(std::move(impl));
}

const std::vector<Handle>& ScorePdf::Impl::listed_pages() {
  if (!pages_listed) {
    pages_listed = true;
    try {
      pages = qpdf->getAllPages();
    } catch (...) {
      pages.clear();  // a tree that cannot be walked holds no page to read
    }
  }
  return pages;
}

std::size_t ScorePdf::Impl::page_count() { return pages_listed ? pages.size() : declared_pages; }

std::optional<Handle> ScorePdf::Impl::page(std::size_t index) {
  if (!pages_listed) {
    try {
      if (auto found = page_by_counts(entry(qpdf->getRoot(), "/Pages"), index)) return found;
    } catch (...) {}
    listed_pages();
  }
  if (index >= pages.size()) return std::nullopt;
  return pages[index];
}

std::size_t ScorePdf::page_count() const { return impl_->page_count(); }

const std::vector<ObjRef>& ScorePdf::off_groups() const { return impl_->off_groups; }

void ScorePdf::set_overrides(GlyphOverrides o) { impl_->overrides = std::move(o); }
void ScorePdf::set_system_overrides(std::vector<SystemOverride> o) { impl_->system_overrides = std::move(o); }

ShownPage ScorePdf::shown_page(std::size_t index) const {
  const std::optional<Handle> page = impl_->page(index);
  return page ? shown_page_of(*page) : ShownPage{};
}

primitives::PagePrimitives ScorePdf::page(std::size_t index) const {
  ShapeReading mode = shape_reading();
  primitives::PagePrimitives prims;
  if (mode == ShapeReading::Blind) {
    prims = page_shaped(index, true);
    blindfold(prims);
  } else {
    prims = page_shaped(index, false);
    if (mode == ShapeReading::ShapeUnknown) prims.read_unknown_shapes = true;
  }
  prims.system_edits = page_system_edits(impl_->system_overrides, index);
  return prims;
}

primitives::PagePrimitives ScorePdf::page_shaped(std::size_t index, bool blind) const {
  // A page without glyphs whose shapes look drawn by abcm2ps, though its producer words do not
  // say so, is read as abcm2ps's.
  const std::string words = producer();
  struct Forget {
    Impl& impl;
    ~Forget() {
      impl.keep_content = false;
      impl.kept_content.reset();
    }
  } forget{*impl_};
  if (words.starts_with("abcm2ps")) return page_made_by(index, words, blind);
  const std::string as_abcm2ps = words.empty() ? "abcm2ps (unlabelled)" : "abcm2ps (unlabelled) · " + words;
  // Pages joined from abcm2ps's files lose their producer words together: where the page read
  // last was found drawn by abcm2ps, this one is read as abcm2ps's at once, keeping beside it the
  // shapes the plain reading would hold, and the same test decides on those. Only where it
  // fails is the page read as before. Without producer words no other producer's rules apply, so
  // the plain shapes are exactly those of the plain reading.
  impl_->keep_content = true;
  if (words.empty() && impl_->abcm2ps_lately) {
    std::vector<primitives::Blob> plain;
    auto guessed = page_made_by(index, as_abcm2ps, blind, nullptr, &plain);
    if (guessed.glyphs.empty() &&
        symbols::outline::drawn_by_abcm2ps(plain, guessed.page_size.first, guessed.page_size.second))
      return guessed;
  }
  auto first = page_made_by(index, words, blind);
  impl_->keep_content = false;
  impl_->abcm2ps_lately = false;
  if (!first.glyphs.empty()) return first;
  if (!symbols::outline::drawn_by_abcm2ps(first.blobs, first.page_size.first, first.page_size.second)) return first;
  impl_->abcm2ps_lately = words.empty();
  return page_made_by(index, as_abcm2ps, blind);
}

primitives::PagePrimitives ScorePdf::page_made_by(std::size_t index, const std::string& producer, bool blind,
                                                  Observer* observer,
                                                  std::vector<primitives::Blob>* plain_blobs) const {
  primitives::PagePrimitives prims;
  const std::optional<Handle> found = impl_->page(index);
  if (!found) return prims;
  Handle page = *found;
  ShownPage shown = shown_page_of(page);
  prims.producer = producer;
  prims.page_size = {shown.width, shown.height};
  std::optional<std::string> content;
  if (impl_->kept_content && impl_->kept_content->first == index) {
    content = std::move(impl_->kept_content->second);
    impl_->kept_content.reset();
  } else {
    content = page_content(page, kContentLimit);
  }
  if (!content) return prims;
  Resources resources = page_resources(page);
  // The key hashes the whole content, so it is made only when some page has run out already or
  // this one does.
  std::string key;
  if (!impl_->exhausted.empty()) key = reading_key(*content, resources, shown, blind);
  const uint64_t earlier = impl_->page_operations.count(index) ? impl_->page_operations[index] : 0;
  const uint64_t others = impl_->document_operations - earlier;
  const uint64_t left = kDocumentOperationBudget - std::min(kDocumentOperationBudget, others);
  const auto ran_out = key.empty() ? impl_->exhausted.end() : impl_->exhausted.find(key);
  if (left == 0 || (ran_out != impl_->exhausted.end() && ran_out->second != index)) {
    // The document's work is spent, or another page with the same reading ran out of its budget.
    if (observer) observer->finished(0);
    return prims;
  }
  Interpreter in(*impl_->qpdf, prims, impl_->off_groups, impl_->overrides, P{0, shown.height},
                 P{std::max(shown.width, 1.0f), std::max(shown.height, 1.0f)}, blind);
  in.observer = observer;
  in.plain_blobs = plain_blobs;
  in.font_cache = &impl_->fonts;
  in.shapes = &impl_->shapes;
  in.stream_cache = &impl_->streams;
  in.budget = std::min(kOperationBudget, left);
  in.run(*content, resources, shown.to_shown, 0);
  const uint64_t spent = std::min(in.operations, in.budget);
  impl_->page_operations[index] = spent;
  impl_->document_operations = others + spent;
  if (in.over_budget() && in.budget == kOperationBudget) {
    if (key.empty()) key = reading_key(*content, resources, shown, blind);
    impl_->exhausted.emplace(key, index);
  }
  finish_page(in, producer);
  if (observer) observer->finished(in.operations);
  if (impl_->keep_content) impl_->kept_content.emplace(index, std::move(*content));
  return prims;
}

std::string clip_producer(std::string_view text) {
  // Decode UTF-8 into scalar values, drop control characters, trim, cut to 255 characters.
  std::vector<std::pair<uint32_t, std::string_view>> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > text.size()) len = 1;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(text[i + k]) & 0x3F);
    if (!(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))) chars.emplace_back(cp, text.substr(i, len));
    i += len;
  }
  auto white = [](uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  };
  std::size_t b = 0, e = chars.size();
  while (b < e && white(chars[b].first)) ++b;
  while (e > b && white(chars[e - 1].first)) --e;
  e = std::min(e, b + 255);
  std::string out;
  for (std::size_t k = b; k < e; ++k) out += chars[k].second;
  return out;
}

std::string ScorePdf::producer() const {
  std::vector<std::string> parts;
  try {
    Handle info = entry(impl_->qpdf->getTrailer(), "/Info");
    if (!info.isDictionary()) return {};
    for (const char* key : {"/Creator", "/Producer"}) {
      auto t = text_string(entry(info, key));
      if (!t) continue;
      std::string_view v = *t;
      while (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
      std::string part = clip_producer(v);
      if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
    }
  } catch (...) {}
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += " \xC2\xB7 ";
    joined += parts[i];
  }
  return clip_producer(joined);
}

std::vector<std::string> ScorePdf::font_names() const {
  // The fonts the pages name, walked from each page's resources (and those of the forms, tiling
  // patterns, Type 3 glyphs and annotation pictures they draw), each object once: resolving every
  // object of the file to find them would hold the whole file's objects in memory for good.
  std::set<std::string> names;
  std::set<QPDFObjGen> seen;
  auto first_time = [&](Handle h) { return !h.isIndirect() || seen.insert(h.getObjGen()).second; };
  std::vector<Handle> resources;
  auto add_resources = [&](Handle owner) {
    Handle r = entry(owner, "/Resources");
    if (r.isDictionary() && first_time(r)) resources.push_back(r);
  };
  auto each_value = [](Handle dict, auto&& with) {
    if (!dict.isDictionary()) return;
    for (const std::string& key : dict.getKeys()) with(deref(dict.getKey(key)));
  };
  auto font = [&](Handle f, auto&& self) -> void {
    if (!f.isDictionary() || !first_time(f)) return;
    Handle base = entry(f, "/BaseFont");
    if (base.isName()) names.insert(fonts::without_subset_tags(utf8_lossy(std::string_view(base.getName()).substr(1))));
    add_resources(f);  // a Type 3 font's glyphs draw with resources of their own
    Handle descendants = entry(f, "/DescendantFonts");
    if (descendants.isArray())
      for (int i = 0; i < descendants.getArrayNItems(); ++i) self(deref(descendants.getArrayItem(i)), self);
  };
  try {
    const std::size_t pages = impl_->page_count();
    for (std::size_t i = 0; i < pages; ++i) {
      // Nothing is held from one page to the next but object numbers: the objects read for the
      // pages so far are let go every few pages, as a reading does.
      if (i > 0 && i % kPagesHeld == 0) impl_->forget_objects();
      std::optional<Handle> page = impl_->page(i);
      if (!page) continue;
      try {
        for (Handle r : page_resources(*page))
          if (first_time(r)) resources.push_back(r);
        Handle annots = entry(*page, "/Annots");
        for (int a = 0; annots.isArray() && a < annots.getArrayNItems(); ++a) {
          Handle appearance = entry(deref(annots.getArrayItem(a)), "/AP");
          each_value(appearance, [&](Handle look) {
            if (look.isStream()) add_resources(look.getDict());
            else each_value(look, [&](Handle state) {
                if (state.isStream()) add_resources(state.getDict());
              });
          });
        }
      } catch (...) {}
      while (!resources.empty()) {
        Handle r = resources.back();
        resources.pop_back();
        try {
          each_value(entry(r, "/Font"), [&](Handle f) { font(f, font); });
          for (const char* drawn : {"/XObject", "/Pattern"})
            each_value(entry(r, drawn), [&](Handle x) {
              if (x.isStream() && first_time(x)) add_resources(x.getDict());
              else if (x.isDictionary() && first_time(x)) add_resources(x);
            });
        } catch (...) {}
      }
    }
  } catch (...) {}
  return {names.begin(), names.end()};
}

}  // namespace score_reader::pdf
