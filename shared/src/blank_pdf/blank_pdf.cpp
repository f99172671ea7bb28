/*
 * Builds a one-colour PDF in memory and converts page colours to and from hex text. Generation
 * checks the request first, then gives each page a content stream that paints one page-sized
 * rectangle, and ties the pages together with a page tree, a catalog and a trailer. The order of
 * the reserve calls fixes the object numbers. A refused request or a failed write comes back as a
 * BlankPdfError, whose text() turns it into a sentence.
 */
#include "shared/src/blank_pdf/blank_pdf.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "base/src/percent.hpp"
#include "base/src/text_space.hpp"
#include "shared/src/pdf_writer/pdf_writer.hpp"

namespace shared::blank_pdf {

using shared::pdf_writer::pdf_literal_string;
using shared::pdf_writer::pdf_number;
using shared::pdf_writer::pdf_real;
using shared::pdf_writer::PdfWriter;

namespace {

// Each step can be undone modulo 2^64 (adding a constant, xor with a right shift, multiplying by
// an odd number), so different inputs give different results; document_id relies on this.
uint64_t blank_id_mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::string to_hex(PageColor c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

std::optional<PageColor> parse_hex(std::string_view t) {
  t = base::trim_unicode_space(t);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  // Six bytes exactly, which also keeps the indexes below within the text.
  if (t.size() != 6) return std::nullopt;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = base::hex_digit_value(t[2 * i]), lo = base::hex_digit_value(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit of a pair is the high one: "F4" gives 15 * 16 + 4 = 244.
    v[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return PageColor{v[0], v[1], v[2]};
}

// Moves 0 to 1 and 250 to 100, where generate_blank_pdf refuses both.
uint32_t clamp_page_count(uint32_t count) { return count == 0 ? 1 : count > kMaxBlankPages ? kMaxBlankPages : count; }

std::string BlankPdfError::text() const {
  // std::visit needs an overload for each alternative, so a new error kind does not compile until
  // it has a sentence here.
  struct V {
    std::string operator()(const BlankPdfError::ZeroPages&) const { return "Ask for at least one page."; }
    std::string operator()(const BlankPdfError::TooManyPages& e) const {
      return fmt::format("That is {} pages; {} at a time is the most this can add.", e.requested, kMaxBlankPages);
    }
    std::string operator()(const BlankPdfError::BadPageSize& e) const {
      return fmt::format("A page cannot be {} by {} points.", e.width, e.height);
    }
    std::string operator()(const BlankPdfError::WriteFailed& e) const {
      return "The blank document could not be written: " + e.detail;
    }
  };
  return std::visit(V{}, kind);
}

std::array<uint8_t, 16> document_id() {
  static std::atomic<uint64_t> calls{0};
  // The atomic increment gives concurrent calls different counts, so ids differ in their second
  // half even when the clock reads the same.
  const uint64_t count = ++calls;
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // A clock set before the epoch counts as 0 instead of wrapping to a huge unsigned value.
  const uint64_t t = ns > 0 ? static_cast<uint64_t>(ns) : 0;
  const uint64_t mix = blank_id_mix(t ^ blank_id_mix(count ^ (static_cast<uint64_t>(::getpid()) << 40)));
  std::array<uint8_t, 16> id{};
  for (int i = 0; i < 8; ++i) {
    id[i] = static_cast<uint8_t>(t >> (56 - 8 * i));
    id[8 + i] = static_cast<uint8_t>(mix >> (56 - 8 * i));
  }
  return id;
}

std::variant<std::vector<uint8_t>, BlankPdfError> generate_blank_pdf(const BlankPdfSpec& spec) {
  const uint32_t n = spec.page_count;
  if (n == 0) return BlankPdfError{BlankPdfError::ZeroPages{}};
  if (n > kMaxBlankPages) return BlankPdfError{BlankPdfError::TooManyPages{n}};
  const float w = spec.page_width, h = spec.page_height;
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return BlankPdfError{BlankPdfError::BadPageSize{w, h}};

  // PDF colour components run from 0 to 1, so a red of 26 is written as 0.1020. The text is the
  // same for each page and is built once.
  const std::string content = fmt::format("{:.4f} {:.4f} {:.4f} rg 0 0 {} {} re f\n", spec.color.r / 255.0,
                                          spec.color.g / 255.0, spec.color.b / 255.0, pdf_number(w), pdf_number(h));
  PdfWriter pdf("1.5");
  // Reserved first because each page names it as /Parent, but filled in after the loop, when the
  // list of kids is complete.
  const uint32_t pages = pdf.reserve();  // 1
  std::string kids;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t stream = pdf.reserve();  // 2k + 2
    pdf.set_stream(stream, "", std::vector<uint8_t>(content.begin(), content.end()));
    const uint32_t page = pdf.reserve();  // 2k + 3
    pdf.set_object(page, fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 {} {}] "
                                     "/Resources << >> /Contents {} 0 R >>",
                                     pages, pdf_real(w), pdf_real(h), stream));
    if (!kids.empty()) kids += ' ';
    kids += fmt::format("{} 0 R", page);
  }
  pdf.set_object(pages, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, n));
  const uint32_t catalog = pdf.reserve();  // 2n + 2
  pdf.set_object(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", pages));
  const uint32_t info = pdf.reserve();  // 2n + 3
  pdf.set_object(info, "<< /Producer (Tessaline) >>");
  const auto id = pdf_literal_string(document_id());
  // /ID holds a permanent and a changing identifier; in a newly created file both are the same.
  pdf.set_trailer(fmt::format("/Root {} 0 R /Info {} 0 R /ID [{} {}]", catalog, info, id, id));
  auto bytes = pdf.finish();
  if (!bytes) return BlankPdfError{BlankPdfError::WriteFailed{bytes.error()}};
  return std::move(*bytes);
}

}  // namespace shared::blank_pdf
