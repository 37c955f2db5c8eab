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
// The loop decodes read by read with decodeRead, which knows where one read
// ended: a terminal writes each key whole, so an ESC that ended a read is
// Esc, not Alt with the key of a later read, unless that read carries on a
// sequence cut in transit.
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

// The bytes of a new read after what earlier reads left unconsumed
// (`pending`); consumed counts bytes of pending followed by read. When
// pending is an ESC the last read ended with, it is resolved as keys of
// its own first, unless the read starts with '[', 'O' or ']' and more: the
// rest of a key or answer whose bytes were split on their way.
DecodeResult decodeRead(std::string_view pending, std::string_view read);

}  // namespace ozmira::term
