/*
 * Recognizes JSON one byte at a time without building a value. feed gives each byte to step, which
 * moves at_ and keeps the open brackets in open_; inside a string or number it passes the byte to
 * string or number, which hold their own position. All state is in members, so a text may be cut
 * anywhere, even within an escape or a UTF-8 character. A number has no closing mark: it ends at
 * the byte after it, or in accepted when the text stops there.
 */
#include "highlight/json_accept.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/utf8_lead.h"

namespace ozmira::highlight {
namespace {

// JSON's four white space characters only; the C library's isspace would also take form feed and
// vertical tab, and depends on the locale.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a number is too large for a double. A whole number that fits 64
// bits is read as one and never is; any other is read as a double, which
// overflows only with an exponent or hundreds of digits. Read in the C
// locale, as the parser reads it whatever the program's locale.
bool overflows(const std::string& number) {
  // Up to 300 characters without an exponent stay below 1e300, under the largest double of about
  // 1.8e308, so the conversion can be skipped.
  if (number.find_first_of("eE") == std::string::npos && number.size() <= 300) return false;
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  // Only overflow gives infinity: 1e400 does, while 1e-400 merely underflows and is accepted.
  return std::isinf(strtod_l(number.c_str(), nullptr, c));
}

}  // namespace

void JsonAcceptor::feed(std::string_view bytes) {
  for (const char c : bytes) {
    // Neither state can change again. After "[1]" and a NUL, for instance, further text is ignored
    // and the answer stays yes.
    if (at_ == at::failed || at_ == at::ended) return;
    step(static_cast<unsigned char>(c));
  }
}

bool JsonAcceptor::accepted() const {
  if (at_ == at::done || at_ == at::ended) return true;
  // A bare number such as -1.5 is still open when the text stops. It is judged without changing
  // state, so a later stretch may go on with it.
  return at_ == at::number && open_.empty() && numberComplete() && !overflows(numberText_);
}

// A closed container is itself a value, so its bracket must be popped first: at the inner "]" of
// [[1]] one "[" is left, and a comma or "]" may follow.
void JsonAcceptor::valueEnded() { at_ = open_.empty() ? at::done : at::afterValue; }

void JsonAcceptor::step(unsigned char c) {
  switch (at_) {
    case at::string:
      string(c);
      return;
    case at::literal:
      if (c != static_cast<unsigned char>(literalLeft_.front())) return fail();
      literalLeft_.remove_prefix(1);
      if (literalLeft_.empty()) valueEnded();
      return;
    case at::number:
      if (number(c)) return;
      if (!numberComplete() || overflows(numberText_)) return fail();
      valueEnded();
      // In [1] the "]" first ends the number and is then handled below as the array's close.
      break;  // c comes after the number
    default:
      break;
  }
  if (isSpace(c)) return;
  if (c == '\0') {
    // A number just before the NUL was ended above, so "1" with a NUL is done and accepted, while
    // "[1" with a NUL fails.
    at_ = at_ == at::done ? at::ended : at::failed;
    return;
  }
  switch (at_) {
    case at::valueOrClose:
      if (c == ']') {
        open_.pop_back();
        return valueEnded();
      }
      [[fallthrough]];
    case at::value:
      switch (c) {
        case '{':
          open_.push_back('{');
          at_ = at::keyOrClose;
          return;
        case '[':
          open_.push_back('[');
          at_ = at::valueOrClose;
          return;
        case '"':
          at_ = at::string;
          stringIsKey_ = false;
          return;
        case 't': literalLeft_ = "rue"; at_ = at::literal; return;
        case 'f': literalLeft_ = "alse"; at_ = at::literal; return;
        case 'n': literalLeft_ = "ull"; at_ = at::literal; return;
        default:
          break;
      }
      // Literals are views of string constants, which outlive the acceptor's use of them; what is
      // left here can only be a number or an error.
      if (c != '-' && !isDigit(c)) return fail();
      numberText_.assign(1, static_cast<char>(c));
      numberAt_ = c == '-' ? numberAt::minus : c == '0' ? numberAt::zero : numberAt::digits;
      at_ = at::number;
      return;
    case at::keyOrClose:
      if (c == '}') {
        open_.pop_back();
        return valueEnded();
      }
      [[fallthrough]];
    case at::key:
      if (c != '"') return fail();
      at_ = at::string;
      stringIsKey_ = true;
      return;
    case at::colon:
      if (c != ':') return fail();
      at_ = at::value;
      return;
    case at::afterValue:
      if (c == ',') {
        // open_ is not empty here, because valueEnded chooses afterValue only inside a container.
        // The next state is not one of the OrClose ones, which is what refuses [1,] and {"a":1,}.
        at_ = open_.back() == '[' ? at::value : at::key;
        return;
      }
      if (c != (open_.back() == '[' ? ']' : '}')) return fail();
      open_.pop_back();
      return valueEnded();
    default:
      return fail();
  }
}

void JsonAcceptor::string(unsigned char c) {
  if (continuationLeft_ > 0) {
    if (c < continuationLow_ || c > continuationHigh_) return fail();
    // The lead byte narrows only the byte after it, which keeps out overlong forms and encoded
    // surrogates such as ED A0 80; later bytes have the full range again.
    continuationLow_ = 0x80;
    continuationHigh_ = 0xBF;
    --continuationLeft_;
    return;
  }
  switch (escape_) {
    case escapeAt::none:
      break;
    case escapeAt::backslash:
      if (c == 'u') {
        escape_ = escapeAt::hex;
        hexLeft_ = 4;
        codePoint_ = 0;
        return;
      }
      if (std::string_view("\"\\/bfnrt").find(static_cast<char>(c)) == std::string_view::npos) return fail();
      escape_ = escapeAt::none;
      return;
    case escapeAt::hex:
    case escapeAt::lowHex: {
      const int digit = hexValue(c);
      if (digit < 0) return fail();
      codePoint_ = codePoint_ * 16 + static_cast<uint32_t>(digit);
      if (--hexLeft_ > 0) return;
      const bool high = codePoint_ >= 0xD800 && codePoint_ <= 0xDBFF;
      const bool low = codePoint_ >= 0xDC00 && codePoint_ <= 0xDFFF;
      // A high surrogate must be followed by a low one, which stands alone
      // nowhere else.
      if (escape_ == escapeAt::lowHex ? !low : low) return fail();
      escape_ = escape_ == escapeAt::hex && high ? escapeAt::lowBackslash : escapeAt::none;
      return;
    }
    case escapeAt::lowBackslash:
      if (c != '\\') return fail();
      escape_ = escapeAt::lowU;
      return;
    case escapeAt::lowU:
      if (c != 'u') return fail();
      escape_ = escapeAt::lowHex;
      hexLeft_ = 4;
      codePoint_ = 0;
      return;
  }
  if (c == '"') {
    if (stringIsKey_) {
      at_ = at::colon;
    } else {
      valueEnded();
    }
    return;
  }
  if (c == '\\') {
    escape_ = escapeAt::backslash;
    return;
  }
  // Refuses a raw NUL as well, since step hands over string bytes before its own test for NUL.
  if (c < 0x20) return fail();
  if (c < 0x80) return;
  const std::optional<base::utf8Lead> announced = base::utf8LeadOf(c);
  if (!announced) return fail();
  continuationLeft_ = announced->continuations;
  continuationLow_ = announced->low;
  continuationHigh_ = announced->high;
}

// False does not mean an error by itself: step then asks numberComplete, which accepts "1" before
// "]" but not "1.".
bool JsonAcceptor::number(unsigned char c) {
  const bool digit = isDigit(c);
  const bool exponent = c == 'e' || c == 'E';
  switch (numberAt_) {
    case numberAt::minus:
      if (!digit) return false;
      numberAt_ = c == '0' ? numberAt::zero : numberAt::digits;
      break;
    case numberAt::zero:
    case numberAt::digits:
      // A digit after a leading zero ends the number, so in [01] the 1 arrives where only a comma
      // or "]" may stand, and fails.
      if (digit && numberAt_ == numberAt::digits) break;
      if (c == '.') {
        numberAt_ = numberAt::point;
      } else if (exponent) {
        numberAt_ = numberAt::exponent;
      } else {
        return false;
      }
      break;
    case numberAt::point:
      if (!digit) return false;
      numberAt_ = numberAt::fraction;
      break;
    case numberAt::fraction:
      if (digit) break;
      if (!exponent) return false;
      numberAt_ = numberAt::exponent;
      break;
    case numberAt::exponent:
      if (c == '+' || c == '-') {
        numberAt_ = numberAt::exponentSign;
        break;
      }
      [[fallthrough]];
    case numberAt::exponentSign:
      if (!digit) return false;
      numberAt_ = numberAt::exponentDigits;
      break;
    case numberAt::exponentDigits:
      if (!digit) return false;
      break;
  }
  numberText_.push_back(static_cast<char>(c));
  return true;
}

bool JsonAcceptor::numberComplete() const {
  return numberAt_ == numberAt::zero || numberAt_ == numberAt::digits || numberAt_ == numberAt::fraction ||
         numberAt_ == numberAt::exponentDigits;
}

}  // namespace ozmira::highlight
