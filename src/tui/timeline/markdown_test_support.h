#pragma once

// What the markdown, code-block and timeline entry tests share: true colour
// for decoding styles, and rendered lines as the text a terminal shows or
// as its cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/sgr.h"

namespace ozmira::tui::markdown_testing {

class TrueColorTest : public ::testing::Test {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
};

template <typename Param>
class TrueColorTestWithParam : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
};

// The lines without escape sequences, trailing blanks removed.
inline std::vector<std::string> shown(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string s = text::strip(line);
    s.erase(s.find_last_not_of(' ') + 1);
    out.push_back(s);
  }
  return out;
}

inline text::SgrColor rgb(text::Color color) { return text::SgrColor::of(color); }

// The cells of each line: glyphs, colours and attributes.
inline std::vector<std::vector<text::Cell>> cellsOf(const std::vector<std::string>& lines) {
  std::vector<std::vector<text::Cell>> out;
  for (const std::string& line : lines) out.push_back(text::decodeCells(line).rows().at(0));
  return out;
}

}  // namespace ozmira::tui::markdown_testing
