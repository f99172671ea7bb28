// The faces an annotated export embeds: the three named faces are in the document before a page
// is written, so that a face that cannot be embedded is known missing while the labels are set.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/mupdf_steps.hpp"
#include "client/src/export/embedded_fonts.hpp"

using namespace client;
using namespace client::export_;

namespace {

// A fresh document on a bound engine's context, dropped before the engine.
struct FreshDocument {
  std::unique_ptr<pdf::PdfEngine> engine;
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  FreshDocument() {
    auto bound = pdf::bind_pdfium();
    if (!bound) {
      ADD_FAILURE() << bound.error();
      return;
    }
    engine = std::move(*bound);
    ctx = pdf::engine_context(*engine);
    fz_try(ctx) { doc = pdf_create_document(ctx); }
    fz_catch(ctx) { doc = nullptr; }
  }
  ~FreshDocument() {
    if (doc) pdf_drop_document(ctx, doc);
  }
};

}  // namespace

TEST(ExportFaces, TheThreeNamedFacesAreEmbeddedBeforeAnyPageIsWritten) {
  FreshDocument d;
  ASSERT_NE(d.doc, nullptr);
  {
    auto faces = embedded_faces(d.ctx, d.doc);
    struct Named {
      Face face;
      const char* text;
    };
    // A G clef in Noto Music and in Bravura (its SMuFL code point), a word in the text face.
    for (const Named& n : {Named{Face::Music, "\U0001D11E"}, Named{Face::Bravura, "\uE050"}, Named{Face::Text, "Dolce"}}) {
      const auto shaped = faces->shape_in(n.face, n.text);
      ASSERT_TRUE(shaped.has_value()) << static_cast<int>(n.face);
      // Not waiting for the pages: the face is in the document already.
      EXPECT_NE(faces->object_of(shaped->text.font_resource), nullptr) << shaped->text.font_resource;
    }
    // A face the text of another script takes is in the document as soon as it is first used.
    const auto hebrew = faces->shape("\u05E9\u05DC\u05D5\u05DD");
    ASSERT_TRUE(hebrew.has_value());
    EXPECT_NE(faces->object_of(hebrew->font_resource), nullptr) << hebrew->font_resource;
  }
}
