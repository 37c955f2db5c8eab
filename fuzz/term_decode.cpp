// The input decoder on arbitrary bytes: it must never read past its input,
// must consume everything once flushed (but for an open paste), and must
// give the same messages however the bytes are split across reads, but
// where a read ended with an ESC that the next read does not carry on:
// there the ESC is resolved on its own, as if the input ended.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "term/background.h"
#include "term/decoder.h"
#include "term/key.h"
#include "term/mouse.h"

namespace {

using ozmira::term::BackgroundColorMsg;
using ozmira::term::decodeInput;
using ozmira::term::DeviceAttributesMsg;
using ozmira::term::decodeRead;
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
  if (auto* background = std::any_cast<BackgroundColorMsg>(&msg)) {
    return "b" + std::to_string(background->color.r) + "," + std::to_string(background->color.g) + "," +
           std::to_string(background->color.b);
  }
  if (std::any_cast<DeviceAttributesMsg>(&msg)) return "d";
  std::abort();  // the decoder yields keys, mouse events and the terminal's answers only
}

void check(bool ok) {
  if (!ok) std::abort();
}

// Whether the reads split an ESC from bytes that do not carry on the
// sequence it may start: what is pending is ESCs alone, and the next read
// is not '[', 'O' or ']' with more after it.
bool splitsOffEscape(std::string_view pending, std::string_view read) {
  const bool escapes = !pending.empty() && pending.find_first_not_of('\x1b') == std::string_view::npos;
  return escapes && !(read.size() >= 2 && (read[0] == '[' || read[0] == 'O' || read[0] == ']'));
}

// Decodes as the loop does, in reads of `piece` bytes, then a flush; notes
// where a read split off an ESC.
std::vector<std::string> decodeInPieces(std::string_view input, std::size_t piece,
                                        std::string& left, std::vector<std::size_t>& splits) {
  std::vector<std::string> out;
  std::string buffer;
  for (std::size_t pos = 0; pos < input.size(); pos += piece) {
    const std::string_view read = input.substr(pos, piece);
    if (splitsOffEscape(buffer, read)) splits.push_back(pos);
    auto result = decodeRead(buffer, read);
    buffer.append(read);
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

  std::string leftPieces, leftStretch;
  std::vector<std::size_t> splits;
  const auto pieces = decodeInPieces(input, piece, leftPieces, splits);
  // Each stretch between split-off ESCs decodes as if it were all the input,
  // read at once.
  std::vector<std::string> stretches;
  std::size_t start = 0;
  splits.push_back(input.size());
  for (std::size_t end : splits) {
    std::vector<std::size_t> none;
    const std::string_view stretch = input.substr(start, end - start);
    for (auto& msg : decodeInPieces(stretch, stretch.size() + 1, leftStretch, none)) stretches.push_back(std::move(msg));
    check(none.empty());
    start = end;
  }
  check(stretches == pieces);
  check(leftStretch == leftPieces);
  // Only an open bracketed paste stays unconsumed after a flush.
  check(leftPieces.empty() || leftPieces.starts_with("\x1b[200~") ||
        leftPieces.starts_with("\x1b\x1b[200~"));
  return 0;
}
