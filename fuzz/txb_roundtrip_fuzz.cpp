// Text to TXB and back through the companion library's two conversions.
//
// Properties, for every input:
//  - the encoder fails exactly when the text holds one of 0x8F, 0x93, 0xA7 (and then
//    leaves no output file);
//  - otherwise the TXB holds no 0x00 and no 0x0D (bytes the game reads as something else),
//    and decoding it gives the text back with every line end (CR LF, LF or a lone CR)
//    written as CR LF and a last line end added when the text had none.
#include <cstdint>
#include <string>

#include <unistd.h>

#include "companion/zaltro.h"
#include "fuzz_support.h"

using namespace zaltro::fuzz;

namespace {

std::string ExpectedText(const uint8_t* data, size_t size) {
  std::string out;
  bool lineOpen = false;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      out += "\r\n";
      lineOpen = false;
    } else {
      out += c;
      lineOpen = true;
    }
  }
  if (lineOpen) out += "\r\n";
  return out;
}

bool Unencodable(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (data[i] == 0x8F || data[i] == 0x93 || data[i] == 0xA7) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = ScratchDir() + "/in.txt";
  const std::string txb = ScratchDir() + "/out.txb";
  const std::string back = ScratchDir() + "/back.txt";
  unlink(txb.c_str());
  unlink(back.c_str());
  WriteWhole(text, data, size);

  const bool encoded = TxtToTxb(text.c_str(), txb.c_str()) != 0;
  std::string encodedBytes;
  const bool txbExists = ReadWhole(txb, encodedBytes);
  if (Unencodable(data, size)) {
    if (encoded) Fail("a text with an unencodable byte was encoded");
    if (txbExists) Fail("a failed encoding left an output file");
    return 0;
  }
  if (!encoded || !txbExists) Fail("an encodable text was not encoded");
  if (encodedBytes.find('\0') != std::string::npos) Fail("TXB holds a 0x00 byte");
  if (encodedBytes.find('\r') != std::string::npos) Fail("TXB holds a 0x0D byte");

  if (TxbToTxt(txb.c_str(), back.c_str()) == 0) Fail("the TXB just written did not decode");
  std::string decoded;
  if (!ReadWhole(back, decoded)) Fail("decoding left no output file");
  if (decoded != ExpectedText(data, size)) Fail("round trip changed the text");
  return 0;
}
