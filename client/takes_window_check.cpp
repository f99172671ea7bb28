// Scratch check: the real window with synthetic audio, a score with an audio pin of ann's and a
// take of bob's on it, and a "Don't Rush" comment of bob's on page 1.
#include <cstdio>
#include <string>
#include <vector>

#include "base/src/uuid.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/audio_echo.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "platform/src/shell/shell.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace sh = platform::shell;
using client::app::PdfViewerApp;

// Wraps the real app and passes update, save and clear_color through to it. On top of that, update
// seeds the open score once, then reports on stderr what the app does afterwards.
class Check final : public sh::App {
 public:
  // Dereferences the pointer at once, so it must not be null. The flag is set here, before the
  // first update.
  explicit Check(std::unique_ptr<PdfViewerApp> a) : app_(std::move(a)) { app_->headless_audio = true; }
  void update(sh::Frame& f) override {
    app_->update(f);
    // The order of the tests matters: frames_ goes up only on frames where the board has pages and
    // tools, so seeding happens on the 31st such frame, not the 31st overall.
    if (!seeded_ && app_->board && app_->board->pages.page_count() > 0 && app_->board->tools && ++frames_ > 30) {
      seeded_ = true;
      auto r = client::audio::AudioRecorder::start_with(client::audio::AudioBackend::Synthetic);
      auto wav = client::audio::AudioRecorder::stop(std::move(*r));
      client::model::AudioData pin;
      pin.id = base::uuid_v7();
      pin.author = "ann";
      pin.page_index = 0;
      pin.pos = {0.5f, 0.25f};
      // If stopping the recorder gives no audio, the pin is still written, with empty bytes.
      pin.wav_bytes = wav ? *wav : std::vector<std::uint8_t>{};
      auto& doc = *app_->annotations->doc;
      {
        // The enclosing block ends this transaction before the comment and the tape are written
        // through their own helpers.
        auto txn = doc.transact_mut();
        client::tools::write_record(*txn, *app_->board->tools->written, client::tools::kinds::audio, pin.id, pin);
        auto takes = txn->get_or_insert_map("audio_takes_map");
        // The take has its own fresh key and refers to its pin by pin.id. It reuses the pin's
        // audio bytes.
        takes.insert(*txn, base::uuid_v7(),
                     platform::crdt::Value::bytes(shared::audio_echo::EchoTake{pin.id, "bob", 4.0f, pin.wav_bytes}.encode()));
      }
      client::model::CommentData c;
      c.id = base::uuid_v7();
      c.author = "bob";
      c.page_index = 0;
      c.pos = {0.5f, 0.85f};
      c.text = "Hold it";
      namespace cs = shared::comment_sign;
      client::app::rooms::write_comment(*app_, c, false, cs::CommentSignSpec::make(cs::kDontRush, true, 5000));
      shared::masking_tape::MaskingTapeData t;
      t.id = "tape-1";
      t.author = "ann";
      t.page_index = 0;
      t.start = {0.17f, 0.055f};
      t.end = {0.58f, 0.14f};
      client::notation_tools::TapeContext tc = client::app::tape_context(*app_);
      client::notation_tools::write_masking_tape(tc, t);
      std::fprintf(stderr, "[check] seeded pin %s\n", pin.id.c_str());
    }
    if (seeded_) {
      // Polled every frame from the seeding frame on, but a line is printed only when the state
      // flips.
      const auto playing = client::app::instrument_audition::playing_tape(*app_);
      if (playing.has_value() != tape_playing_) {
        tape_playing_ = playing.has_value();
        std::fprintf(stderr, "[check] tape playing %d\n", int(tape_playing_));
      }
      const auto& s = app_->board->toasts;
      if (s.size() != toasts_) {
        // Prints only entries past the last count: growing from 2 to 3 prints index 2. When the
        // list shrinks the loop does nothing, and the lower count is stored so that later
        // additions print.
        for (auto i = toasts_; i < s.size(); ++i) std::fprintf(stderr, "[check] toast %s\n", s[i].c_str());
        toasts_ = s.size();
      }
    }
  }
  void save(sh::Storage& s) override { app_->save(s); }
  std::array<float, 4> clear_color() const override { return app_->clear_color(); }

 private:
  std::unique_ptr<PdfViewerApp> app_;
  bool seeded_ = false;
  int frames_ = 0;
  std::size_t toasts_ = 0;
  bool tape_playing_ = false;
};

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sh::NativeOptions native;
  native.window.inner_size = sh::Vec2{1200.0f, 900.0f};
  native.renderer = sh::Renderer::OpenGl3;
  native.fonts.reset();
  auto services = client::app::AppServices::desktop();
  auto r = sh::run("Tessaline", std::move(native), [&](sh::CreationContext& ctx) {
    auto app = PdfViewerApp::new_(ctx, args, services);
    // Matches the author of the pin and the tape, so the take and the comment by bob belong to
    // someone else.
    app->history->config.username = "ann";
    return std::unique_ptr<sh::App>(new Check(std::move(app)));
  });
  if (!r) std::fprintf(stderr, "%s\n", r.error().c_str());
  return r ? 0 : 1;
}
