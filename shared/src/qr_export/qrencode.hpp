#pragma once
// libqrencode, opened on the first code to encode (a join link's, a printed page's) rather than at
// start. Its calls are there only when `ready`; without it no text can be encoded.
#include <qrencode.h>

namespace shared::qr_export {

struct QrencodeCalls {
  decltype(&::QRcode_encodeData) QRcode_encodeData = nullptr;
  decltype(&::QRcode_encodeString) QRcode_encodeString = nullptr;
  decltype(&::QRcode_free) QRcode_free = nullptr;
  bool ready = false;
};

const QrencodeCalls& qrencode();

}  // namespace shared::qr_export
