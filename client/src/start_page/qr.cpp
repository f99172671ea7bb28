/*
 * Turns a text into an RGBA picture of its QR code and keeps one uploaded texture per text;
 * callers ask through use while drawing and call end_frame after each frame, which drops what that
 * frame left unused.
 */
#include "client/src/start_page/qr.hpp"

#include "shared/src/qr_export/qrencode.hpp"

#include <fmt/format.h>

namespace client::start_page {

std::optional<QrImage> qr_image(const std::string& text) {
  const auto& qr = shared::qr_export::qrencode();
  QRcode* code = !qr.ready ? nullptr : qr.QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return std::nullopt;
  QrImage img;
  img.modules = code->width;
  img.size = kQrPixelsPerModule * (code->width + 2 * kQrQuietModules);
  img.rgba.assign(static_cast<std::size_t>(img.size) * img.size * 4, 0);
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = 240;
    img.rgba[i + 1] = 236;
    img.rgba[i + 2] = 228;
    img.rgba[i + 3] = 255;
  }
  // The light margin comes first: a 21-module code gives a side of 4 * (21 + 8) = 116 pixels, and
  // its first module starts at pixel 16, 16.
  const int offset = kQrPixelsPerModule * kQrQuietModules;
  for (int row = 0; row < code->width; ++row) {
    for (int col = 0; col < code->width; ++col) {
      if (!(code->data[row * code->width + col] & 1)) continue;
      for (int dy = 0; dy < kQrPixelsPerModule; ++dy) {
        for (int dx = 0; dx < kQrPixelsPerModule; ++dx) {
          std::size_t px = (static_cast<std::size_t>(offset + row * kQrPixelsPerModule + dy) * img.size +
                            static_cast<std::size_t>(offset + col * kQrPixelsPerModule + dx)) *
                           4;
          img.rgba[px] = 18;
          img.rgba[px + 1] = 15;
          img.rgba[px + 2] = 12;
        }
      }
    }
  }
  qr.QRcode_free(code);
  return img;
}

QrTextures::~QrTextures() {
  for (auto& [text, e] : entries_) store_->release(e.texture);
}

std::optional<std::uint64_t> QrTextures::use(const std::string& text) {
  auto f = entries_.find(text);
  if (f != entries_.end()) {
    f->second.used = true;
    return f->second.texture;
  }
  // A text that cannot be encoded leaves no entry, so a later call tries it again.
  auto img = qr_image(text);
  if (!img) return std::nullopt;
  std::uint64_t id = store_->upload(fmt::format("room-qr-{}", text), *img);
  entries_[text] = Entry{id, true};
  return id;
}

// A texture drawn in one frame only has its flag cleared here; it goes at the next call unless use
// sets the flag again. erase returns the following entry, so the loop advances itself only past
// kept ones.
void QrTextures::end_frame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      store_->release(it->second.texture);
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace client::start_page
