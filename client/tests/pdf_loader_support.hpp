#pragma once
// What the loader's tests share: draining a load's channel to its end, the order its page
// images came in, and a current-page cell.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include "client/src/pdf/loader.hpp"

namespace pdf_loader_test {

inline std::vector<client::pdf::PdfLoadMessage> drain_until_end(client::pdf::LoadReceiver& rx, int timeout_ms = 20000) {
  std::vector<client::pdf::PdfLoadMessage> out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto m = rx.try_recv()) {
      out.push_back(std::move(*m));
      if (std::holds_alternative<client::pdf::Done>(out.back()) || std::holds_alternative<client::pdf::Error>(out.back())) break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return out;
}

inline std::vector<uint16_t> image_order(const std::vector<client::pdf::PdfLoadMessage>& msgs) {
  std::vector<uint16_t> pages;
  for (const auto& m : msgs)
    if (auto* im = std::get_if<client::pdf::PageImage>(&m)) pages.push_back(im->page);
  return pages;
}

inline client::pdf::CurrentPage page_cell(uint32_t v) { return std::make_shared<std::atomic<uint32_t>>(v); }

}  // namespace pdf_loader_test
