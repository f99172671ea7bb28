// The verdict's report on its way out, on the "bar-verdict" worker: a picture of the bar drawn
// from the PDF when asked for, then the report posted to the reader service. Apart from the
// verdicts' frame side: only this part needs the service's calls and the PDF engine.
#include "client/src/instrument_steps/audition_verdict.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <stb/stb_image_write.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "client/src/api/service_data.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/audio_qr/audio_qr.hpp"

namespace client::instrument_steps::audition_verdict {

namespace bv = shared::bar_verdict;
namespace au = ::client::tools::audition;

namespace {

constexpr std::size_t kPictureBytes = 204800;
// The page is drawn for a picture with its longer side at most this many pixels, as the pages
// on the board are: a very narrow bar would otherwise ask for a page image of gigabytes.
constexpr double kLongestRender = 4096;

long half_away(double v) { return static_cast<long>(std::round(v)); }

std::vector<std::uint8_t> png_of(const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* d = static_cast<const std::uint8_t*>(data);
        o->insert(o->end(), d, d + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// The picture scaled to w × h with a linear filter.
std::vector<std::uint8_t> scaled(const std::vector<std::uint8_t>& src, int sw, int sh, int w, int h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const double fy = std::clamp((y + 0.5) * sh / h - 0.5, 0.0, double(sh - 1));
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
    const double ty = fy - y0;
    for (int x = 0; x < w; ++x) {
      const double fx = std::clamp((x + 0.5) * sw / w - 0.5, 0.0, double(sw - 1));
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
      const double tx = fx - x0;
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](int xx, int yy) { return double(src[(static_cast<std::size_t>(yy) * sw + xx) * 4 + c]); };
        const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        out[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(top * (1 - ty) + bottom * ty), 0L, 255L));
      }
    }
  }
  return out;
}

}  // namespace

void spawn_report(const Deps& d, bv::BarVerdictReport&& report, std::optional<au::UnreadableBar>&& picture_bar,
                  std::optional<std::vector<std::uint8_t>>&& pdf, std::string base, std::optional<std::string> token,
                  std::shared_ptr<const api::HttpTransport> transport, base::Sender<base::Result<void>>&& tx) {
  try {
    // On the modals' own workers, which the application waits for when it closes. The job's
    // parts are held behind one pointer, since a job must be copyable and the sender is not.
    struct Job {
      bv::BarVerdictReport report;
      std::optional<au::UnreadableBar> bar;
      std::optional<std::vector<std::uint8_t>> pdf;
      std::string base;
      std::optional<std::string> token;
      std::shared_ptr<const api::HttpTransport> transport;
      base::Sender<base::Result<void>> tx;
    };
    auto job = std::make_shared<Job>(Job{std::move(report), std::move(picture_bar), std::move(pdf), std::move(base),
                                         std::move(token), std::move(transport), std::move(tx)});
    d->spawn_worker([job] {
      send_report(std::move(job->report), std::move(job->bar), std::move(job->pdf), std::move(job->base),
                  std::move(job->token), std::move(job->transport), std::move(job->tx));
    });
  } catch (const std::system_error&) {
    // No thread: the channel is closed and the send is collected as not sent.
  }
}

void send_report(bv::BarVerdictReport report, std::optional<au::UnreadableBar> bar,
                 std::optional<std::vector<std::uint8_t>> pdf, std::string base, std::optional<std::string> token,
                 std::shared_ptr<const api::HttpTransport> transport, base::Sender<base::Result<void>> tx) {
#if defined(__linux__)
  pthread_setname_np(pthread_self(), "bar-verdict");
#endif
  if (bar && pdf)
    if (auto png = render_bar_crop(*pdf, report.page_index, *bar)) report.crop_png_b64 = audio_qr::base64(*png);
  std::optional<std::string_view> t;
  if (token) t = *token;
  (void)tx.send(api::verdicts::submit_bar_verdict(std::move(transport), base, t, bv::report_json(report)));
}

std::optional<std::vector<std::uint8_t>> render_bar_crop(std::span<const std::uint8_t> pdf_bytes, std::uint32_t page,
                                                         const au::UnreadableBar& bar) {
  if (pdf::skip_pdfium()) return std::nullopt;
  auto engine = pdf::bind_pdfium();
  if (!engine) return std::nullopt;
  auto doc = (*engine)->open_document(pdf_bytes);
  if (!doc || page >= (*doc)->page_count()) return std::nullopt;
  const auto size = (*doc)->page_size(page);
  if (!size || !(size->width > 0) || !(size->height > 0)) return std::nullopt;
  const float mx = 0.04f * (bar.x1 - bar.x0), my = 0.6f * (bar.staff_bottom - bar.staff_top);
  const float left = std::max(bar.x0 - mx, 0.0f), top = std::max(bar.staff_top - my, 0.0f);
  const float right = std::min(bar.x1 + mx, 1.0f), bottom = std::min(bar.staff_bottom + my, 1.0f);
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  const auto [w, h] = bv::crop_size({left, top, right, bottom}, size->width / size->height);
  (void)h;
  double W = std::max<long>(1, half_away(double(w) / std::max(double(right) - left, 0.001)));
  double H = std::min(std::max(1.0, std::round(W * size->height / size->width)), 4 * W);
  const double longest = std::max(W, H);
  if (longest > kLongestRender) {
    W = std::max(1.0, std::floor(W * kLongestRender / longest));
    H = std::max(1.0, std::floor(H * kLongestRender / longest));
  }
  auto image = (*doc)->render_page(page, static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H));
  if (!image) return std::nullopt;
  const std::size_t U = image->width, V = image->height;
  if (U == 0 || V == 0 || image->pixels.size() < 4 * U * V) return std::nullopt;
  const std::size_t lp = std::min<std::size_t>(static_cast<std::size_t>(left * U), U - 1);
  const std::size_t tp = std::min<std::size_t>(static_cast<std::size_t>(top * V), V - 1);
  const std::size_t cw = std::clamp<std::size_t>(half_away((right - left) * double(U)), 1, U - lp);
  const std::size_t ch = std::clamp<std::size_t>(half_away((bottom - top) * double(V)), 1, V - tp);
  std::vector<std::uint8_t> cut(cw * ch * 4);
  for (std::size_t y = 0; y < ch; ++y)
    std::copy_n(image->pixels.begin() + static_cast<std::ptrdiff_t>(((tp + y) * U + lp) * 4), cw * 4,
                cut.begin() + static_cast<std::ptrdiff_t>(y * cw * 4));
  int iw = static_cast<int>(cw), ih = static_cast<int>(ch);
  for (;;) {
    std::vector<std::uint8_t> png = png_of(cut, iw, ih);
    if (!png.empty() && png.size() <= kPictureBytes) return png;
    if (iw < 64) return std::nullopt;
    const int nw = std::max(1, iw * 3 / 4), nh = std::max(1, ih * 3 / 4);
    cut = scaled(cut, iw, ih, nw, nh);
    iw = nw;
    ih = nh;
  }
}

}  // namespace client::instrument_steps::audition_verdict
