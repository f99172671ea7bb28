#pragma once
// The widgets of one frame, as ImGui reports them while it lays them out (see
// IMGUI_ENABLE_TEST_ENGINE in tessaline_imconfig.h). Recording is on only for contexts that ask.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/src/shell/item_sink.h"
#include "platform/src/shell/paint_callback.hpp"

struct ImGuiContext;

namespace platform::shell {

struct DrawnItem {
  uint32_t id = 0;
  std::string label;       // the visible label (the part before "##"), empty for unlabelled items
  std::string full_label;  // as passed to ImGui
  PaintRect rect;          // in points
  bool checkable = false;
  bool checked = false;
  bool openable = false;
  bool opened = false;
};

class ItemRecorder {
 public:
  ItemRecorder();
  ItemRecorder(const ItemRecorder&) = delete;
  ItemRecorder& operator=(const ItemRecorder&) = delete;

  void clear() { items_.clear(); }
  const std::vector<DrawnItem>& items() const { return items_; }
  std::vector<DrawnItem> take() { return std::move(items_); }

  void add(uint32_t id, PaintRect rect);
  void info(uint32_t id, const char* label, int status_flags);

 private:
  friend void record_items(ImGuiContext*, ItemRecorder*);
  struct Sink : TessalineItemSink {
    ItemRecorder* owner = nullptr;
  };
  Sink sink_{};
  std::vector<DrawnItem> items_;
};

// Starts (or, with null, stops) recording the items of `imgui` into `recorder`.
void record_items(ImGuiContext* imgui, ItemRecorder* recorder);

}  // namespace platform::shell
