/*
 * Turns raw terminal bytes into key, paste, mouse, colour and device messages. decodeInput walks
 * the buffer unit by unit: a unit starting with ESC goes to decodeEscape, which hands it on by its
 * second byte, and the rest goes to decodePlain. Each decoder answers with a Step that says how
 * many bytes to skip, or with nullopt for a cut-off unit, which ends the walk. No state is kept
 * between calls, so bytes past consumed have to be passed in again with what follows. With flush,
 * cut-off starts become keys, except an open paste.
 */
#include "term/decoder.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/utf8_lead.h"
#include "term/background.h"
#include "term/key.h"
#include "term/mouse.h"
#include "text/utf8.h"

namespace ozmira::term {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Longer "CSI sequences" are garbage, not something a terminal sends.
constexpr std::size_t kMaxCsiLength = 64;
// The start of the terminal's answer to the background query, and the most
// such an answer takes.
constexpr std::string_view kBackgroundReply = "\x1b]11;";
constexpr std::size_t kMaxBackgroundReplyLength = 64;

struct Modifiers {
  bool alt = false, ctrl = false, shift = false;
};

// Prefixes go on in the fixed order alt, ctrl, shift, so one combination has one name, such as
// "ctrl+shift+up". No text is set, which tells a named key from a typed one.
KeyMsg namedKey(std::string_view base, Modifiers mods = {}) {
  KeyMsg key;
  if (mods.alt) key.name += "alt+";
  if (mods.ctrl) key.name += "ctrl+";
  if (mods.shift) key.name += "shift+";
  key.name += base;
  key.alt = mods.alt;
  return key;
}

KeyMsg typedKey(std::string text) {
  KeyMsg key;
  key.name = text;
  key.text = std::move(text);
  return key;
}

// Alt goes in front, which keeps namedKey's order. A key that has it already is returned as it is,
// so ESC before an Alt arrow does not give "alt+alt+up".
KeyMsg withAlt(KeyMsg key) {
  if (key.alt) return key;
  key.name = "alt+" + key.name;
  key.alt = true;
  return key;
}

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
Modifiers modifiersFrom(int param) {
  Modifiers mods;
  // 0 is a missing parameter and 1 means no modifier. For 6, bits is 5, which is shift and ctrl.
  if (param < 2) return mods;
  const int bits = param - 1;
  mods.shift = bits & 1;
  mods.alt = (bits & 2) || (bits & 8);
  mods.ctrl = bits & 4;
  return mods;
}

// The single cases come before the range because tab (0x09) and enter (0x0d) lie inside it and
// would come out as ctrl+i and ctrl+m. In the range, 0x03 gives 'a' + 2, so ctrl+c.
std::optional<KeyMsg> controlKey(unsigned char c) {
  switch (c) {
    case 0x00: return namedKey("ctrl+@");
    case 0x09: return namedKey("tab");
    case 0x0d: return namedKey("enter");
    case 0x1c: return namedKey("ctrl+\\");
    case 0x1d: return namedKey("ctrl+]");
    case 0x1e: return namedKey("ctrl+^");
    case 0x1f: return namedKey("ctrl+_");
    case 0x7f: return namedKey("backspace");
    default: break;
  }
  if (c >= 0x01 && c <= 0x1a) return namedKey(std::string("ctrl+") + static_cast<char>('a' + c - 1));
  return std::nullopt;
}

// Announced length of a UTF-8 sequence from its lead byte (1 for anything else).
int announcedLength(unsigned char lead) {
  const auto announced = base::utf8LeadOf(lead);
  return announced ? announced->continuations + 1 : 1;
}

// s with every invalid UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const auto decoded = text::decodeUtf8(s, pos);
    if (decoded.codePoint == text::kReplacementCharacter) {
      text::appendUtf8(out, decoded.codePoint);
    } else {
      out.append(s.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
  return out;
}

// One decoded unit: the bytes it took and the message it yields, if any.
struct Step {
  // Has to be above zero, or decodeInput would stay on the same byte. Without a msg the bytes are
  // skipped silently.
  std::size_t length = 0;
  std::optional<Msg> msg;
};

// nullopt: the input ends inside the unit; wait for more bytes.
using Outcome = std::optional<Step>;

Step keyStep(std::size_t length, KeyMsg key) { return Step{length, Msg(std::move(key))}; }

// A control byte, a printable character or a UTF-8 character at in[0].
Outcome decodePlain(std::string_view in, bool flush) {
  const auto c = static_cast<unsigned char>(in[0]);
  if (auto key = controlKey(c)) return keyStep(1, std::move(*key));
  if (c < 0x80) return keyStep(1, typedKey(std::string(1, static_cast<char>(c))));
  const auto decoded = text::decodeUtf8(in, 0);
  // Cut off means the bytes reach the end of the input and are fewer than the lead byte announced:
  // a lone 0xe2 announces 3 and has 1. A short run followed by other bytes is invalid instead, and
  // no waiting helps.
  const bool cutOff = static_cast<std::size_t>(decoded.length) == in.size() &&
                      decoded.length < announcedLength(c);
  if (cutOff && !flush) return std::nullopt;
  if (decoded.codePoint == text::kReplacementCharacter) {
    std::string replacement;
    text::appendUtf8(replacement, decoded.codePoint);
    return keyStep(decoded.length, typedKey(std::move(replacement)));
  }
  return keyStep(decoded.length, typedKey(std::string(in.substr(0, decoded.length))));
}

struct Csi {
  std::string_view params;  // parameter bytes, private markers included
  char final = 0;
  bool intermediates = false;
  std::size_t length = 0;  // of the whole sequence, ESC [ included
};

enum class CsiScan { Complete, CutOff, Malformed };

// Scans ESC [ params intermediates final at in[0].
CsiScan scanCsi(std::string_view in, Csi& csi) {
  // A sequence may take 64 bytes with its final byte, so an unfinished one is waited for only up
  // to 63.
  const std::size_t limit = std::min(in.size(), kMaxCsiLength);
  std::size_t i = 2;
  while (i < limit && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  csi.params = in.substr(2, i - 2);
  while (i < limit && in[i] >= 0x20 && in[i] <= 0x2F) {
    csi.intermediates = true;
    ++i;
  }
  if (i == kMaxCsiLength) return CsiScan::Malformed;
  if (i == in.size()) return CsiScan::CutOff;
  if (in[i] < 0x40 || in[i] > 0x7E) return CsiScan::Malformed;
  csi.final = in[i];
  csi.length = i + 1;
  return CsiScan::Complete;
}

// Numeric parameters separated by ';'; an empty field is 0. nullopt when a
// field holds anything but digits.
std::optional<std::vector<int>> numbers(std::string_view params) {
  std::vector<int> out;
  // No parameters give an empty list rather than one 0; csiKey uses that to recognise a bare final
  // byte.
  if (params.empty()) return out;
  std::size_t start = 0;
  while (true) {
    // With no further ';' the field runs to the end. "1;;5" gives 1, 0, 5 and "5;" gives 5, 0.
    const std::size_t end = std::min(params.find(';', start), params.size());
    const std::string_view field = params.substr(start, end - start);
    int value = 0;
    if (!field.empty()) {
      auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
    }
    out.push_back(value);
    if (end == params.size()) return out;
    start = end + 1;
  }
}

std::optional<std::string_view> tildeKeyName(int code) {
  switch (code) {
    case 1: case 7: return "home";
    case 2: return "insert";
    case 3: return "delete";
    case 4: case 8: return "end";
    case 5: return "pgup";
    case 6: return "pgdown";
    case 11: return "f1";
    case 12: return "f2";
    case 13: return "f3";
    case 14: return "f4";
    case 15: return "f5";
    case 17: return "f6";
    case 18: return "f7";
    case 19: return "f8";
    case 20: return "f9";
    case 21: return "f10";
    case 23: return "f11";
    case 24: return "f12";
    case 25: return "f13";
    case 26: return "f14";
    case 28: return "f15";
    case 29: return "f16";
    case 31: return "f17";
    case 32: return "f18";
    case 33: return "f19";
    case 34: return "f20";
    default: return std::nullopt;
  }
}

// Final bytes of cursor and function keys, in CSI and SS3 form.
std::optional<std::string_view> letterKeyName(char final) {
  switch (final) {
    case 'A': return "up";
    case 'B': return "down";
    case 'C': return "right";
    case 'D': return "left";
    case 'H': return "home";
    case 'F': return "end";
    case 'P': return "f1";
    case 'Q': return "f2";
    case 'R': return "f3";
    case 'S': return "f4";
    default: return std::nullopt;
  }
}

// rxvt's shifted (CSI a..d) and control (SS3 a..d) arrows.
std::optional<std::string_view> rxvtArrowName(char final) {
  switch (final) {
    case 'a': return "up";
    case 'b': return "down";
    case 'c': return "right";
    case 'd': return "left";
    default: return std::nullopt;
  }
}

// Needs params to start with '<', which is skipped below. For "<20;5;3M" the code 20 is ctrl (16)
// plus shift (4) on button 0, so a left press at x 4, y 2.
std::optional<MouseMsg> sgrMouse(const Csi& csi) {
  if (csi.intermediates || (csi.final != 'M' && csi.final != 'm')) return std::nullopt;
  auto values = numbers(csi.params.substr(1));
  if (!values || values->size() != 3) return std::nullopt;
  const int code = (*values)[0];
  MouseMsg mouse;
  mouse.x = std::max((*values)[1] - 1, 0);
  mouse.y = std::max((*values)[2] - 1, 0);
  mouse.shift = code & 4;
  mouse.alt = code & 8;
  mouse.ctrl = code & 16;
  const bool motion = code & 32;
  // With the modifier and motion bits masked out only the button is left: 35 is motion (32) with
  // button 3, none.
  switch (code & ~(4 | 8 | 16 | 32)) {
    case 0: mouse.button = MouseButton::Left; break;
    case 1: mouse.button = MouseButton::Middle; break;
    case 2: mouse.button = MouseButton::Right; break;
    case 3: mouse.button = MouseButton::None; break;
    case 64: mouse.button = MouseButton::WheelUp; break;
    case 65: mouse.button = MouseButton::WheelDown; break;
    case 66: mouse.button = MouseButton::WheelLeft; break;
    case 67: mouse.button = MouseButton::WheelRight; break;
    case 128: mouse.button = MouseButton::Backward; break;
    case 129: mouse.button = MouseButton::Forward; break;
    case 130: mouse.button = MouseButton::Button10; break;
    case 131: mouse.button = MouseButton::Button11; break;
    default: return std::nullopt;
  }
  // Motion is asked first, since the final byte alone would make a move look like a press or
  // release.
  if (motion) {
    mouse.action = MouseAction::Motion;
  } else {
    mouse.action = csi.final == 'M' ? MouseAction::Press : MouseAction::Release;
  }
  return mouse;
}

// For "1;5A" the second number, 5, means ctrl and the key is "ctrl+up". A private marker such as
// '?' in the parameters makes numbers fail, so such sequences yield no key.
std::optional<KeyMsg> csiKey(const Csi& csi) {
  if (csi.intermediates) return std::nullopt;
  auto values = numbers(csi.params);
  if (!values) return std::nullopt;
  const int first = values->empty() ? 0 : (*values)[0];
  const Modifiers mods = modifiersFrom(values->size() >= 2 ? (*values)[1] : 0);
  if (csi.final == 'Z') {
    Modifiers shifted = mods;
    shifted.shift = true;
    return namedKey("tab", shifted);
  }
  if (csi.final == '~' || csi.final == '^') {
    auto name = tildeKeyName(first);
    if (!name) return std::nullopt;
    Modifiers withCtrl = mods;
    if (csi.final == '^') withCtrl.ctrl = true;
    return namedKey(*name, withCtrl);
  }
  if (auto name = letterKeyName(csi.final)) return namedKey(*name, mods);
  if (auto name = rxvtArrowName(csi.final); name && values->empty()) {
    return namedKey(*name, Modifiers{.shift = true});
  }
  return std::nullopt;
}

Outcome decodeEscape(std::string_view in, bool flush);

// ESC [ ... at in[0].
Outcome decodeCsi(std::string_view in, bool flush) {
  // Tested before the general scan, which would take the start marker for a complete sequence and
  // let the pasted bytes through as keys.
  if (in.starts_with(kPasteStart)) {
    const std::size_t end = in.find(kPasteEnd, kPasteStart.size());
    // Waits even with flush: a paste may come in many reads, and its bytes must not turn into
    // keystrokes.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view pasted = in.substr(kPasteStart.size(), end - kPasteStart.size());
    KeyMsg key;
    key.text = validUtf8(pasted);
    key.name = "[" + key.text + "]";
    key.paste = true;
    return keyStep(end + kPasteEnd.size(), std::move(key));
  }
  Csi csi;
  switch (scanCsi(in, csi)) {
    case CsiScan::CutOff:
      if (!flush) return std::nullopt;
      [[fallthrough]];
    case CsiScan::Malformed:
      // Only ESC [ is taken, as alt+[; the bytes after it are decoded next as units of their own.
      return keyStep(2, withAlt(typedKey("[")));
    case CsiScan::Complete:
      break;
  }
  // The '?' decides, since a bare ESC [ c is rxvt's shift+right and goes on to csiKey.
  if (csi.final == 'c' && csi.params.starts_with('?')) return Step{csi.length, Msg(DeviceAttributesMsg{})};
  if (csi.params.starts_with('<')) {
    if (auto mouse = sgrMouse(csi)) return Step{csi.length, Msg(*mouse)};
    // A mouse report that cannot be read is dropped whole, so its digits do not come out as typed
    // keys.
    return Step{csi.length, std::nullopt};
  }
  if (auto key = csiKey(csi)) return keyStep(csi.length, std::move(*key));
  return Step{csi.length, std::nullopt};  // a sequence we do not use
}

// ESC O x at in[0].
Outcome decodeSs3(std::string_view in, bool flush) {
  if (in.size() < 3) {
    if (!flush) return std::nullopt;
    return keyStep(2, withAlt(typedKey("O")));
  }
  if (auto name = letterKeyName(in[2])) return keyStep(3, namedKey(*name));
  if (auto name = rxvtArrowName(in[2])) return keyStep(3, namedKey(*name, Modifiers{.ctrl = true}));
  // The third byte is left for the next step: ESC O x gives alt+O and then x.
  return keyStep(2, withAlt(typedKey("O")));
}

// The terminal's answer to the background query at in[0]: ESC ] 11 ; colour,
// ended by BEL or ST. nullopt when the bytes are no such answer, nor the cut-off
// start of one (with flush, nothing is waited for): they are keys then.
std::optional<Outcome> decodeBackgroundReply(std::string_view in, bool flush) {
  // Compares only as many bytes as have come, so ESC ] 1 still counts as a possible start. In the
  // result an outer nullopt means this is no answer, an inner one means wait.
  const std::size_t known = std::min(in.size(), kBackgroundReply.size());
  if (in.substr(0, known) != kBackgroundReply.substr(0, known)) return std::nullopt;
  const std::size_t limit = std::min(in.size(), kMaxBackgroundReplyLength);
  for (std::size_t i = kBackgroundReply.size(); i < limit; ++i) {
    std::size_t terminator = 0;
    if (in[i] == '\x07') {
      terminator = 1;
    } else if (in[i] == kEsc && i + 1 < in.size()) {
      if (in[i + 1] != '\\') return std::nullopt;
      terminator = 2;
    } else if (in[i] == kEsc) {
      break;  // cut off inside ST
    } else if (static_cast<unsigned char>(in[i]) < 0x20) {
      return std::nullopt;
    }
    if (terminator == 0) continue;
    const auto color = parseTerminalColor(in.substr(kBackgroundReply.size(), i - kBackgroundReply.size()));
    Step step{i + terminator, std::nullopt};
    // An unreadable colour still uses up the answer, without a message.
    if (color) step.msg = Msg(BackgroundColorMsg{*color});
    return Outcome(std::move(step));
  }
  // The length limit ends the wait for an answer that never closes; its bytes then count as keys.
  if (flush || limit == kMaxBackgroundReplyLength) return std::nullopt;
  return Outcome();  // wait for the rest
}

// ESC at in[0].
Outcome decodeEscape(std::string_view in, bool flush) {
  // A lone ESC may be the Escape key or the first byte of a sequence; only flush settles it as the
  // key.
  if (in.size() == 1) {
    if (!flush) return std::nullopt;
    return keyStep(1, namedKey("esc"));
  }
  if (in[1] == '[') return decodeCsi(in, flush);
  if (in[1] == 'O') return decodeSs3(in, flush);
  if (in[1] == ']') {
    if (auto reply = decodeBackgroundReply(in, flush)) return *reply;
  }
  if (in[1] == kEsc) {
    // ESC before a sequence is Alt with that key; before anything else the
    // first ESC is a key of its own.
    if (in.size() == 2 && !flush) return std::nullopt;
    // ESC ESC [ A is decoded from the second ESC as "up" over 3 bytes, then becomes "alt+up" over
    // 4. Mouse messages and pastes pass unchanged.
    if (in.size() >= 3 && (in[2] == '[' || in[2] == 'O')) {
      auto inner = decodeEscape(in.substr(1), flush);
      if (!inner) return std::nullopt;
      inner->length += 1;
      if (inner->msg) {
        if (auto* key = std::any_cast<KeyMsg>(&*inner->msg); key && !key->paste) {
          *inner->msg = withAlt(std::move(*key));
        }
      }
      return inner;
    }
    return keyStep(1, namedKey("esc"));
  }
  // ESC before another byte is Alt: ESC 0x01 gives "alt+ctrl+a". decodePlain yields a KeyMsg
  // whenever it yields a Step, so the cast below holds.
  auto inner = decodePlain(in.substr(1), flush);
  if (!inner) return std::nullopt;
  inner->length += 1;
  *inner->msg = withAlt(std::any_cast<KeyMsg>(std::move(*inner->msg)));
  return inner;
}

// Whether a read that follows one ended by ESC holds the rest of the
// sequence that ESC began.
bool carriesOnEscape(std::string_view read) {
  // A lone '[', 'O' or ']' is not enough: it counts as a key typed after Escape.
  return read.size() >= 2 && (read[0] == '[' || read[0] == 'O' || read[0] == ']');
}

}  // namespace

DecodeResult decodeInput(std::string_view input, bool flush) {
  DecodeResult result;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::string_view rest = input.substr(pos);
    Outcome step = rest[0] == kEsc ? decodeEscape(rest, flush) : decodePlain(rest, flush);
    // Messages decoded so far are kept; the cut-off unit starts at pos and stays unconsumed.
    if (!step) break;
    if (step->msg) result.msgs.push_back(std::move(*step->msg));
    pos += step->length;
  }
  result.consumed = pos;
  return result;
}

DecodeResult decodeRead(std::string_view pending, std::string_view read) {
  // True when pending holds ESC bytes alone; another cut-off start is simply joined with the read.
  const bool endedByEscape = !pending.empty() && pending.find_first_not_of(kEsc) == std::string_view::npos;
  if (!endedByEscape || carriesOnEscape(read)) return decodeInput(std::string(pending).append(read), false);
  // Flush settles the pending ESC, so a following "a" gives esc and then a, where one read holding
  // both would give alt+a.
  DecodeResult result = decodeInput(pending, true);
  auto fresh = decodeInput(read, false);
  for (auto& msg : fresh.msgs) result.msgs.push_back(std::move(msg));
  // Flushing used up all of pending, so the sum is an offset into pending and read laid end to
  // end.
  result.consumed += fresh.consumed;
  return result;
}

}  // namespace ozmira::term
