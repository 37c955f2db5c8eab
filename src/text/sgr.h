#pragma once

// Reading SGR (colour and attribute) parameters, as a terminal applies them.
// Used to decode rendered text into cells and to find where a nested style
// reset the attributes of the one around it.

#include <iosfwd>
#include <string>
#include <string_view>

#include "text/color.h"

namespace ozmira::text {

// Ends every colour and attribute.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

// A colour as an SGR sequence names it: the terminal's default, one of the
// 16 basic colours (30-37, 90-97), a 256-palette index (38;5;n) or 24-bit.
struct SgrColor {
  enum class Kind { Default, Basic, Indexed, Rgb };
  Kind kind = Kind::Default;
  int index = 0;  // Basic: 0..15, Indexed: 0..255
  Rgb rgb{};

  static SgrColor basic(int index) { return {Kind::Basic, index, {}}; }
  static SgrColor indexed(int index) { return {Kind::Indexed, index, {}}; }
  static SgrColor of(Color color) { return color.isSet() ? SgrColor{Kind::Rgb, 0, color.value()} : SgrColor{}; }
  static SgrColor hex(std::string_view s) { return of(Color::hex(s)); }

  // "default", "basic 14", "indexed 81", "#64D2FF".
  std::string toString() const;
  bool operator==(const SgrColor&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SgrColor& color);

struct SgrAttributes {
  SgrColor foreground, background;
  bool bold = false, italic = false, underline = false, strikethrough = false;
  bool operator==(const SgrAttributes&) const = default;
};

// Applies the parameters of one SGR sequence (see sgrParameters) to
// `attributes`, left to right; parameters it does not know are skipped.
void applySgr(std::string_view params, SgrAttributes& attributes);

// Whether the parameters contain a full reset ("", "0", "1;0", ...).
bool sgrResets(std::string_view params);

}  // namespace ozmira::text
