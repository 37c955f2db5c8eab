#pragma once

// Whether a text is one JSON value, read a stretch at a time: a code text
// of megabytes is told JSON or not across many short steps. It tells what
// nlohmann::json::accept tells of the whole text (strict RFC 8259: white
// space around the value, strings of valid UTF-8 without raw control
// characters, paired surrogate escapes, and numbers that do not overflow a
// double; a NUL between tokens ends the text), for a text that does not
// start with a byte order mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::highlight {

class JsonAcceptor {
 public:
  // Reads the next bytes of the text.
  void feed(std::string_view bytes);
  // Whether the text read so far, as it stands, is one JSON value.
  bool accepted() const;
  // Whether no more text can make it one.
  bool failed() const { return at_ == at::failed; }

 private:
  enum class at : uint8_t {
    value,         // a value must start
    valueOrClose,  // after "[": a value or "]"
    keyOrClose,    // after "{": a key or "}"
    key,           // after "," in an object
    colon,
    afterValue,    // "," or the closing bracket of the innermost container
    done,          // the whole value read: white space only
    ended,         // the value read, then a NUL, which the parser takes for the end
    string,
    number,
    literal,
    failed,
  };
  // Where a number stands: each is named after what it has just read.
  enum class numberAt : uint8_t { minus, zero, digits, point, fraction, exponent, exponentSign, exponentDigits };
  // Where a string stands between its characters.
  enum class escapeAt : uint8_t { none, backslash, hex, lowBackslash, lowU, lowHex };

  void step(unsigned char c);
  void string(unsigned char c);
  // Whether c goes on the number; false once the number ended before it.
  bool number(unsigned char c);
  bool numberComplete() const;
  // A value just ended: what may follow it.
  void valueEnded();
  void fail() { at_ = at::failed; }

  at at_ = at::value;
  std::vector<char> open_;  // '[' or '{' of each container the value is in
  bool stringIsKey_ = false;
  escapeAt escape_ = escapeAt::none;
  int hexLeft_ = 0;
  uint32_t codePoint_ = 0;
  int continuationLeft_ = 0;  // of the UTF-8 character being read
  unsigned char continuationLow_ = 0x80, continuationHigh_ = 0xBF;  // of its next byte
  numberAt numberAt_ = numberAt::minus;
  std::string numberText_;  // of a number that may overflow
  std::string_view literalLeft_;
};

}  // namespace ozmira::highlight
