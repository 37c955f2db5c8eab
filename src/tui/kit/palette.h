#pragma once

// The client's one palette and the styles every view shares. No view picks a
// colour of its own: each comes from this list.

#include <array>
#include <string_view>

#include "text/color.h"
#include "text/style.h"

namespace ozmira::tui {

inline constexpr text::Color colorAccent = text::Color::hex("#64D2FF");
inline constexpr text::Color colorBlue = text::Color::hex("#0A84FF");
inline constexpr text::Color colorPurple = text::Color::hex("#BF5AF2");
inline constexpr text::Color colorOrange = text::Color::hex("#FF9F0A");
inline constexpr text::Color colorGreen = text::Color::hex("#30D158");
inline constexpr text::Color colorRed = text::Color::hex("#FF453A");
inline constexpr text::Color colorText = text::Color::hex("#F2F2F7");
inline constexpr text::Color colorMuted = text::Color::hex("#A1A1AA");
// Reads at 3:1 on the ground only: on colorDarkBackground, colorSelectionBackground
// or colorBorder quiet text takes colorMuted.
inline constexpr text::Color colorDim = text::Color::hex("#636366");
inline constexpr text::Color colorDarkBackground = text::Color::hex("#1C1C1E");
inline constexpr text::Color colorSelectionBackground = text::Color::hex("#2C2C2E");
inline constexpr text::Color colorBorder = text::Color::hex("#3A3A3C");
inline constexpr text::Color colorGreenBackground = text::Color::hex("#1F6B3A");
inline constexpr text::Color colorRedBackground = text::Color::hex("#8B2E2E");

// Built once at start; render with the default colour profile.
extern const text::Style accentStyle;  // bold accent
extern const text::Style textStyle;
extern const text::Style mutedStyle;
extern const text::Style dimStyle;
extern const text::Style panelStyle;  // rounded border in colorBorder

// The spinner shows spinnerFrames[counter % 10].
inline constexpr std::array<std::string_view, 10> spinnerFrames = {
    "⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏",
};

}  // namespace ozmira::tui
