/*
 * Builds the background query and turns the two sources of a background colour, a terminal's
 * answer and the COLORFGBG variable, into an Rgb. Both parsers are strict: they return nullopt
 * unless the part they read fits in full. No state is kept.
 */
#include "term/background.h"

#include <charconv>
#include <string>

#include "text/basic_colors.h"

namespace ozmira::term {

namespace {

// One channel of 1 to 4 hexadecimal digits, scaled to 8 bits.
std::optional<std::uint8_t> channel(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars stops at the first foreign character, so the end check is what rejects "1g".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const unsigned max = (1u << (4 * digits.size())) - 1;
  // Rounds to the nearest value: the single digit 8 has max 15 and gives (8 * 255 + 7) / 15 = 136.
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace

std::string_view backgroundQuery() { return "\x1b]11;?\x1b\\\x1b[c"; }

std::optional<text::Rgb> parseTerminalColor(std::string_view spec) {
  std::size_t channels = 3;
  if (spec.starts_with("rgb:")) {
    spec.remove_prefix(4);
  } else if (spec.starts_with("rgba:")) {
    spec.remove_prefix(5);
    channels = 4;
  } else {
    return std::nullopt;
  }
  std::uint8_t values[4] = {};
  for (std::size_t i = 0; i < channels; ++i) {
    const std::size_t slash = spec.find('/');
    // A slash must follow each channel but the last, which rejects both too few and too many
    // channels.
    if ((slash == std::string_view::npos) != (i + 1 == channels)) return std::nullopt;
    const auto value = channel(spec.substr(0, slash));
    if (!value) return std::nullopt;
    values[i] = *value;
    spec.remove_prefix(slash == std::string_view::npos ? spec.size() : slash + 1);
  }
  return text::Rgb{values[0], values[1], values[2]};
}

std::optional<text::Rgb> backgroundFromEnvironment(const text::EnvLookup& env) {
  const std::optional<std::string> value = env("COLORFGBG");
  // The last semicolon counts, so "0;default;15" gives 15.
  const std::size_t semicolon = value ? value->rfind(';') : std::string::npos;
  if (semicolon == std::string::npos) return std::nullopt;
  const std::string_view last = std::string_view(*value).substr(semicolon + 1);
  int index = -1;
  const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), index);
  if (last.empty() || error != std::errc() || end != last.data() + last.size() || index < 0 || index > 15) {
    return std::nullopt;
  }
  return text::ansiValue(index);
}

}  // namespace ozmira::term
