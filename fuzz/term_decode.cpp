// The input decoder on arbitrary bytes: it must never read past its input,
// must consume everything once flushed (but for an open paste), and must
// give the same messages however the bytes are split across reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "term/decoder.h"
#include "term/key.h"
#include "term/mouse.h"

namespace {

using ozmira::term::decodeInput;
using ozmira::term::KeyMsg;
using ozmira::term::Msg;
using ozmira::term::MouseMsg;

std::string describe(const Msg& msg) {
  if (auto* key = std::any_cast<KeyMsg>(&msg)) {
    return "k" + key->name + "\x01" + key->text + (key->alt ? "a" : "") + (key->paste ? "p" : "");
  }
  if (auto* m = std::any_cast<MouseMsg>(&msg)) {
    return "m" + std::to_string(m->x) + "," + std::to_string(m->y) + "," +
           std::to_string(static_cast<int>(m->action)) + "," +
           std::to_string(static_cast<int>(m->button));
  }
  std::abort();  // the decoder yields keys and mouse events only
}

void check(bool ok) {
  if (!ok) std::abort();
}

// Decodes as the loop does, in reads of `piece` bytes, then a flush.
std::vector<std::string> decodeInPieces(std::string_view input, std::size_t piece,
                                        std::string& left) {
  std::vector<std::string> out;
  std::string buffer;
  for (std::size_t pos = 0; pos < input.size(); pos += piece) {
    buffer.append(input.substr(pos, piece));
    auto result = decodeInput(buffer, false);
    check(result.consumed <= buffer.size());
    for (const auto& msg : result.msgs) out.push_back(describe(msg));
    buffer.erase(0, result.consumed);
  }
  auto flushed = decodeInput(buffer, true);
  check(flushed.consumed <= buffer.size());
  for (const auto& msg : flushed.msgs) out.push_back(describe(msg));
  left = buffer.substr(flushed.consumed);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size; the rest is the input.
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string leftWhole, leftPieces;
  const auto whole = decodeInPieces(input, input.size() + 1, leftWhole);
  const auto pieces = decodeInPieces(input, piece, leftPieces);
  check(whole == pieces);
  check(leftWhole == leftPieces);
  // Only an open bracketed paste stays unconsumed after a flush.
  check(leftWhole.empty() || leftWhole.starts_with("\x1b[200~") ||
        leftWhole.starts_with("\x1b\x1b[200~"));
  return 0;
}
