#include "client/src/library/thumbnails.hpp"

#include <pthread.h>

#include <fstream>
#include <future>
#include <iterator>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "base/src/workers.hpp"
#include "shared/src/library/identity.hpp"

namespace client::library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kThreadName = "library-thumbnails";

std::optional<std::vector<uint8_t>> read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::string thumbnail_key(const shared::library::ScoreRecord& record, uint16_t width) {
  return width == 240 ? record.sha256_hash : fmt::format("{}@{}", record.sha256_hash, width);
}

std::optional<pdf::RgbaImage> render_first_page_at(const fs::path& path, uint16_t width, const EmbeddedPdf& embedded) {
  if (pdf::skip_pdfium() || width == 0) return std::nullopt;
  auto bytes = read_all(path);
  if (!bytes) return std::nullopt;
  if (shared::library::is_annotation_file(path.string())) {
    if (!embedded) return std::nullopt;
    bytes = embedded(*bytes);
    if (!bytes) return std::nullopt;
  }
  auto engine = pdf::bind_pdfium();
  if (!engine) return std::nullopt;
  auto doc = (*engine)->open_document(*bytes);
  if (!doc || (*doc)->page_count() == 0) return std::nullopt;
  auto size = (*doc)->page_size(0);
  if (!size || !(size->width > 0) || !(size->height > 0)) return std::nullopt;
  // Exactly `width` wide unless the page is more than three widths tall.
  double w = width, h = width * double(size->height) / double(size->width);
  if (h > 3.0 * width) {
    h = 3.0 * width;
    w = h * double(size->width) / double(size->height);
  }
  auto img = (*doc)->render_page(0, std::max<uint32_t>(1, uint32_t(w + 0.5)), std::max<uint32_t>(1, uint32_t(h + 0.5)));
  if (!img) return std::nullopt;
  return std::move(*img);
}

std::optional<pdf::RgbaImage> load_or_render_at(const fs::path& pdf_path, const fs::path& png_path, uint16_t width,
                                                const EmbeddedPdf& embedded) {
  if (auto png = read_all(png_path)) {
    int w = 0, h = 0, n = 0;
    if (uint8_t* px = stbi_load_from_memory(png->data(), int(png->size()), &w, &h, &n, 4)) {
      pdf::RgbaImage img{uint32_t(w), uint32_t(h), std::vector<uint8_t>(px, px + size_t(w) * size_t(h) * 4)};
      stbi_image_free(px);
      return img;
    }
  }
  auto img = render_first_page_at(pdf_path, width, embedded);
  if (!img) return std::nullopt;
  std::error_code ec;
  fs::create_directories(png_path.parent_path(), ec);
  if (img->pixels.size() >= size_t(img->width) * img->height * 4) {
    // Written beside the target and renamed, so a reader never decodes half a file.
    fs::path tmp = png_path.string() + ".part";
    if (stbi_write_png(tmp.c_str(), int(img->width), int(img->height), 4, img->pixels.data(), int(img->width) * 4))
      fs::rename(tmp, png_path, ec);
    else
      fs::remove(tmp, ec);
  }
  return img;
}

// The render thread. When the cache goes it stops after the picture at hand (the requests still
// queued are dropped) and is joined, waiting at most kJoinWait; a render still running after that
// finishes on its own (it may wait for the engine another job holds) and is joined when the process
// ends.
struct ThumbnailCache::Worker {
  static constexpr std::chrono::seconds kJoinWait{5};
  std::thread thread;
  std::future<void> done;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  ~Worker() {
    if (!thread.joinable()) return;
    if (done.valid() && done.wait_for(kJoinWait) == std::future_status::ready)
      thread.join();
    else
      base::join_at_exit(std::move(thread));
  }
};

ThumbnailCache::~ThumbnailCache() {
  if (worker_) *worker_->stop = true;
  requests_.reset();
  results_.reset();
  worker_.reset();
  if (last_sink_)
    for (auto& [key, t] : textures_) last_sink_->release(t.texture);
}

std::optional<Thumbnail> ThumbnailCache::thumbnail_at(const shared::library::ScoreRecord& record, uint16_t width) {
  // A digest read from library.json names a file only when it is one.
  if (record.missing || !shared::library::is_digest_text(record.sha256_hash)) return std::nullopt;
  std::string key = thumbnail_key(record, width);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  if (!asked_.insert(key).second) return std::nullopt;
  if (!requests_) {
    auto [req_tx, req_rx] = base::channel<Request>();
    auto [ans_tx, ans_rx] = base::channel<Answer>();
    auto worker = std::make_shared<Worker>();
    std::promise<void> finished;
    worker->done = finished.get_future();
    try {
      worker->thread = std::thread([rx = std::move(req_rx), tx = std::move(ans_tx), embedded = embedded_, wake = wake_,
                                    stop = worker->stop,
                                    finished = std::move(finished)]() mutable {
        // Linux keeps 15 bytes of a thread's name: "library-thumbnails" shows as "library-thumbna".
        pthread_setname_np(pthread_self(), std::string(kThreadName).substr(0, 15).c_str());
        while (auto r = rx.recv()) {
          if (*stop) break;
          auto img = load_or_render_at(r->pdf_path, r->png_path, r->size, embedded);
          if (!tx.send(Answer{r->key, std::move(img)})) break;
          if (wake) wake();
        }
        finished.set_value();
      });
    } catch (const std::system_error&) {
      return std::nullopt;  // the key stays asked; cards keep their placeholder
    }
    worker_ = std::move(worker);
    requests_.emplace(std::move(req_tx));
    results_.emplace(std::move(ans_rx));
  }
  // A thread that has ended takes no more requests.
  if (requests_->send(Request{key, record.file_path, dir_ / (key + ".png"), width})) ++in_flight_;
  return std::nullopt;
}

bool ThumbnailCache::poll(TextureSink& sink) {
  if (!results_) return false;
  last_sink_ = &sink;
  bool made = false;
  for (;;) {
    auto a = results_->try_recv();
    if (a.is_disconnected()) {
      in_flight_ = 0;  // the thread has ended: nothing more comes
      break;
    }
    if (!a) break;
    if (in_flight_ > 0) --in_flight_;
    if (!a->image) continue;
    const Thumbnail t{sink.upload("library_thumb_" + a->key, *a->image), a->image->width, a->image->height};
    if (auto it = textures_.find(a->key); it != textures_.end()) sink.release(it->second.texture);
    textures_[a->key] = t;
    made = true;
  }
  return made;
}

}  // namespace client::library
