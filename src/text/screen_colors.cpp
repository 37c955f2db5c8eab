#include "text/screen_colors.h"

#include <fmt/format.h>

#include <algorithm>

#include "text/basic_colors.h"
#include "text/contrast.h"
#include "text/escape.h"

namespace ozmira::text {

namespace {

// What text must reach against its background on a 16-colour terminal.
constexpr double kMinContrast = 3.0;
constexpr int kBlack = 0;
constexpr int kBrightBlack = 8;
// How far a basic colour's bright form lies from it (1 red, 9 bright red).
constexpr int kBright = 8;
// The widest spread between the channels of a colour that still reads as grey.
constexpr int kGreySpread = 24;

bool readsOn(int index, Rgb behind) { return contrastRatio(ansiValue(index), behind) >= kMinContrast; }

bool isGrey(Rgb c) {
  const auto [low, high] = std::minmax({c.r, c.g, c.b});
  return high - low <= kGreySpread;
}

}  // namespace

ScreenColors::ScreenColors(ColorProfile profile, Ground ground, std::optional<Rgb> terminalBackground)
    : profile_(profile), ground_(ground) {
  paints_ = profile != ColorProfile::NoColor && ground.background.isSet() && terminalBackground &&
            isLight(*terminalBackground);
  unpainted_ = terminalBackground.value_or(Rgb{});
  groundBasic_ = toAnsi16(paints_ ? ground.background.value() : unpainted_);
  if (paints_) groundSgr_ = sgrFor(SgrAttributes{});
}

ColorProfile ScreenColors::renderProfile() const {
  return profile_ == ColorProfile::Ansi16 ? ColorProfile::TrueColor : profile_;
}

std::string ScreenColors::adapt(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  SgrAttributes attributes;
  std::optional<SgrAttributes> shown;  // what the last sequence written set
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '\n') {
      out.push_back('\n');
      attributes = {};
      shown.reset();
      ++pos;
    } else if (text[pos] == kEsc) {
      const std::size_t length = escapeLength(text, pos);
      const std::string_view sequence = text.substr(pos, length);
      if (const auto params = sgrParameters(sequence)) {
        applySgr(*params, attributes);
      } else {
        out.append(sequence);
      }
      pos += length;
    } else {
      const std::size_t end = std::min(text.find_first_of("\x1b\n", pos), text.size());
      if (shown != attributes) {
        out += sgrFor(attributes);
        shown = attributes;
      }
      out.append(text.substr(pos, end - pos));
      pos = end;
    }
  }
  return out;
}

std::string ScreenColors::sgrFor(const SgrAttributes& a) const {
  std::string foreground, background;
  bool bold = a.bold;
  if (profile_ == ColorProfile::Ansi16) {
    const int basicBack = basicBackground(a.background);
    const Rgb behind = basicBack < 0 ? unpainted_ : ansiValue(basicBack);
    const int basicFore = basicForeground(a.foreground, behind);
    // Many terminals draw bold text of a basic colour in its bright form:
    // bold stays only where that form reads too, so the text reads on
    // terminals that brighten it and on those that do not.
    if (basicFore >= 0 && basicFore < kBright && !readsOn(basicFore + kBright, behind)) bold = false;
    if (basicFore >= 0) foreground = basicColorParameters(basicFore, false);
    if (basicBack >= 0) background = basicColorParameters(basicBack, true);
  } else {
    foreground = directParameters(a.foreground, false);
    background = directParameters(a.background, true);
  }
  std::string out = "\x1b[0";
  const auto add = [&](std::string_view params) {
    if (params.empty()) return;
    out.push_back(';');
    out.append(params);
  };
  if (bold) add("1");
  if (a.italic) add("3");
  if (a.underline) add("4");
  if (a.strikethrough) add("9");
  add(foreground);
  add(background);
  out.push_back('m');
  return out;
}

std::string ScreenColors::directParameters(const SgrColor& color, bool background) const {
  switch (color.kind) {
    case SgrColor::Kind::Default:
      return paints_ ? colorParameters(background ? ground_.background : ground_.foreground, profile_, background)
                     : std::string();
    case SgrColor::Kind::Basic:
      return basicColorParameters(color.index, background);
    case SgrColor::Kind::Indexed:
      return fmt::format("{};5;{}", background ? 48 : 38, color.index);
    case SgrColor::Kind::Rgb:
      return colorParameters(Color::rgb(color.rgb.r, color.rgb.g, color.rgb.b), profile_, background);
  }
  return {};
}

int ScreenColors::basicBackground(const SgrColor& color) const {
  const std::optional<Rgb> value = rgbOf(color);
  // The ground's own colour is the ground, painted or not.
  if (!value || (ground_.background.isSet() && *value == ground_.background.value())) {
    return paints_ ? groundBasic_ : -1;
  }
  const int index = toAnsi16(*value);
  if (index != groundBasic_) return index;
  return groundBasic_ == kBrightBlack ? kBlack : kBrightBlack;
}

int ScreenColors::basicForeground(const SgrColor& color, Rgb behind) const {
  std::optional<Rgb> value = rgbOf(color);
  if (!value) {
    if (!paints_ || !ground_.foreground.isSet()) return -1;  // the terminal's own on its own
    value = ground_.foreground.value();
  }
  const auto readable = [&](int index) { return readsOn(index, behind); };
  const int nearest = toAnsi16(*value);
  if (readable(nearest)) return nearest;
  const bool grey = isGrey(*value);
  const int alike = nearestBasicColor(*value, [&](int index) { return readable(index) && isGrey(ansiValue(index)) == grey; });
  // Black or white always reads at 3:1.
  return alike >= 0 ? alike : nearestBasicColor(*value, readable);
}

}  // namespace ozmira::text
