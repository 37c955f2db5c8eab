// Hostile and broken input through every function of the layer: nothing may
// crash, hang or produce more cells than asked for.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "text/wrap.h"

namespace ozmira::text {
namespace {

// Inputs that break off inside an escape sequence, a UTF-8 character or a grapheme cluster, then
// long runs of one element, on which a scan that starts over at each byte would become slow.
std::vector<std::string> badInputs() {
  // The entry with a NUL passes its length, 10, because the text would otherwise end after "nul".
  std::vector<std::string> inputs = {
      "",
      "\x1b",
      "a\x1b",
      "\x1b\x1b\x1b",
      "\x1b[",
      "\x1b[38;2;1",
      "\x1b[999999999999999999999m",
      "\x1b]0;no terminator",
      "\x1b]8;;\x1b",
      "\x1bP",
      "\x1b_unterminated apc \x07 still going",
      "\x1b(",
      "\xFF\xFE\xFD",
      "\xC3",
      "\xE6\x97",
      "\xF0\x9F\x98",
      "\xED\xA0\x80\xED\xB0\x80",  // an encoded surrogate pair
      "\xC0\x80",
      std::string("nul\0inside", 10),
      "\r\n\r\r\n\t\x7f\x01",
      "\u0301\u0301 leading marks",
      "\u200D\u200D\U0001F468\u200D",
      "\U0001F1E6\U0001F1E6\U0001F1E6",  // three regional indicators
      "\uFE0F\uFE0F",
      "日\x1b[1m本\x1b[0m語\xFF",
  };
  inputs.push_back("e" + std::string(3000, '\xCC') );  // lead bytes without continuations
  std::string marks = "a";
  for (int i = 0; i < 2000; ++i) marks += "\u0301";
  inputs.push_back(marks);
  // An odd number, so pairing the indicators into flags leaves one over.
  std::string flags;
  for (int i = 0; i < 501; ++i) flags += "\U0001F1EF";
  inputs.push_back(flags);
  inputs.push_back(std::string(5000, '\x1b'));
  std::string csi = "\x1b[";
  csi += std::string(5000, ';');
  inputs.push_back(csi);
  return inputs;
}

// The extremes make overflow show in sums and differences of widths; zero and the negatives stand
// for no room at all.
const int kWidths[] = {INT_MIN, -1, 0, 1, 2, 3, 7, 80, INT_MAX};

TEST(BadInput, MeasuringAndCutting) {
  for (const std::string& s : badInputs()) {
    const std::string stripped = strip(s);
    EXPECT_EQ(stripped.find('\x1b'), std::string::npos);
    // Removing a sequence must not join the bytes around it into a new one.
    EXPECT_EQ(strip(stripped), stripped);
    EXPECT_GE(stringWidth(s), 0);
    EXPECT_GE(blockWidth(s), 0);
    for (int width : kWidths) {
      for (const char* tail : {"", "...", "\xFF"}) {
        // The tail counts towards the width too, even where it is wider than the room.
        EXPECT_LE(stringWidth(truncate(s, width, tail)), std::max(width, 0));
      }
      for (int left : kWidths) {
        // The last argument of cut() is the end column, not a length: left 3 and width 7 leave 4
        // cells. The difference is taken in long long because INT_MIN - INT_MAX does not fit an
        // int.
        const long long room = static_cast<long long>(width) - std::max(left, 0);
        EXPECT_LE(stringWidth(cut(s, left, width)), std::max(room, 0LL));
      }
      for (const std::string& line : wrapLine(s, width)) EXPECT_GE(stringWidth(line), 0);
    }
    // The result is dropped: returning at all is what is checked, as for place() and the joins
    // below.
    decodeCells(s);
  }
}

TEST(BadInput, LayingOut) {
  for (const std::string& s : badInputs()) {
    for (int size : {INT_MIN, -1, 0, 1, 2, 9}) {
      // Every measure gets the same size, so at 1 the border's two sides alone want more than
      // maxWidth allows.
      const std::string out = Style()
                                  .width(size)
                                  .maxWidth(size)
                                  .height(size)
                                  .padding(size)
                                  .border(Border::rounded())
                                  .foreground(Color::hex("#64D2FF"))
                                  .render(s, ColorProfile::TrueColor);
      // Sizes of zero and below only have to return; no width is expected of them.
      if (size > 0) {
        for (std::string_view line : splitLines(out)) EXPECT_LE(stringWidth(line), size);
      }
      place(size, size, s);
    }
    joinHorizontal({s, s});
    joinVertical(Align::Center, {s, "x"});
  }
}

}  // namespace
}  // namespace ozmira::text
