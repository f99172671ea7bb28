#include "platform/src/shell/item_hooks.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

#include "platform/src/shell/pass_through.hpp"

namespace platform::shell {

void ItemRecorder::add(uint32_t id, PaintRect rect) {
  // One entry per id and frame: ImGui may report an item twice (a button's behaviour and its
  // layout); the later rectangle is the one drawn.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->id == id) {
      it->rect = rect;
      return;
    }
  }
  DrawnItem item;
  item.id = id;
  item.rect = rect;
  items_.push_back(std::move(item));
}

void ItemRecorder::info(uint32_t id, const char* label, int flags) {
  DrawnItem* item = nullptr;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->id == id) {
      item = &*it;
      break;
    }
  }
  if (!item) {
    items_.push_back(DrawnItem{});
    item = &items_.back();
    item->id = id;
  }
  item->full_label = label ? label : "";
  const char* end = label ? std::strstr(label, "##") : nullptr;
  item->label = label ? (end ? std::string(label, end) : std::string(label)) : "";
  item->checkable = (flags & ImGuiItemStatusFlags_Checkable) != 0;
  item->checked = (flags & ImGuiItemStatusFlags_Checked) != 0;
  item->openable = (flags & ImGuiItemStatusFlags_Openable) != 0;
  item->opened = (flags & ImGuiItemStatusFlags_Opened) != 0;
}

ItemRecorder::ItemRecorder() {
  sink_.owner = this;
  sink_.add = [](TessalineItemSink* self, float x0, float y0, float x1, float y1, ImGuiID id) {
    static_cast<Sink*>(self)->owner->add(id, {x0, y0, x1, y1});
  };
  sink_.info = [](TessalineItemSink* self, ImGuiID id, const char* label, int flags) {
    static_cast<Sink*>(self)->owner->info(id, label, flags);
  };
}

void record_items(ImGuiContext* imgui, ItemRecorder* recorder) {
  imgui->TestEngine = recorder ? &recorder->sink_ : nullptr;
  // Windows that let the pointer through read the same hooks.
  imgui->TestEngineHookItems = recorder != nullptr || passes_pointer_through(imgui);
}

}  // namespace platform::shell
