#pragma once

// Terminal input bytes to key and mouse messages: a pure function of its
// buffer, so the caller keeps what was not consumed and calls again when
// more bytes arrive (or when waiting for them timed out).
//
//   auto [msgs, consumed] = decodeInput(buffer, /*flush=*/false);
//   buffer.erase(0, consumed);
//
// Without flush, a sequence cut off at the end of the buffer (a lone ESC,
// part of a CSI sequence, part of a UTF-8 character) is left unconsumed.
// With flush, which the caller uses once no more bytes came for a short
// while, a lone ESC is "esc" and every other cut-off sequence is resolved
// as the keys it starts with. A bracketed paste is held until its end
// marker arrives, flush or not.
//
// The terminal's answers to backgroundQuery() come as BackgroundColorMsg
// and DeviceAttributesMsg (see background.h), wherever they fall among the
// keys.

#include <cstddef>
#include <string_view>
#include <vector>

#include "term/msg.h"

namespace ozmira::term {

struct DecodeResult {
  std::vector<Msg> msgs;  // KeyMsg, MouseMsg and terminal answers, in input order
  std::size_t consumed = 0;
};

DecodeResult decodeInput(std::string_view input, bool flush);

}  // namespace ozmira::term
