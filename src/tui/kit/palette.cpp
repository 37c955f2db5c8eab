/*
 * Builds the shared styles from constexpr colours during static initialisation; a global in
 * another source file must not read them, as that order is unspecified.
 */
#include "tui/kit/palette.h"

namespace ozmira::tui {

const text::Style accentStyle = text::Style().bold(true).foreground(colorAccent);
const text::Style textStyle = text::Style().foreground(colorText);
const text::Style mutedStyle = text::Style().foreground(colorMuted);
const text::Style dimStyle = text::Style().foreground(colorDim);
const text::Style panelStyle = text::Style().border(text::Border::rounded()).borderForeground(colorBorder);

}  // namespace ozmira::tui
