/*
 * Draws the provider form as text from the model, without changing it. The view takes the
 * rectangle for the number of inputs, lets its height choose between one row an input and a label
 * above a box, and hands the lines to the shared modal frame. Both layouts take labels and values
 * from the same helpers and mark the input at providerAt as focused.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "tui/catalog/provider_form.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"

namespace ozmira::tui {
namespace {

// Matched to the inputs by position only, so both tables must keep the order in which the form
// builds its inputs.
const char* const kNewLabels[] = {"Provider name", "Provider type", "API base", "API key",
                                  "Initial model", "Vision model",  "Enabled"};
const char* const kEditLabels[] = {"Provider name", "Provider type", "API base", "API key", "Enabled"};

// The label as drawn: upper case (the labels are ASCII).
std::string labelOf(const Model& m, size_t index) {
  // Stays empty for an index beyond the table, so an extra input would be drawn without a label.
  std::string label;
  if (m.providerCreating && index < std::size(kNewLabels)) label = kNewLabels[index];
  if (!m.providerCreating && index < std::size(kEditLabels)) label = kEditLabels[index];
  std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return std::toupper(c); });
  return label;
}

bool isOptionField(const Model& m, size_t index) {
  // Callers loop over the inputs, so there is at least one and the subtraction cannot wrap. The
  // last input is the enabled field in both forms; index 5 is an option only among the seven of a
  // new provider.
  const size_t last = m.providerForm.size() - 1;
  return index == 1 || index == last || (m.providerCreating && m.providerForm.size() == 7 && index == 5);
}

// An option field shows its raw value between arrows; a text field the
// input's own drawing (masked for the key) at `inputWidth` cells.
std::string valueText(const Model& m, size_t index, int inputWidth, int optionWidth) {
  if (isOptionField(m, index)) return "‹ " + clip(m.providerForm[index].value(), optionWidth) + " ›";
  // A copy, because the width is set for this drawing only and the model is const.
  widgets::TextInput input = m.providerForm[index];
  input.width = inputWidth;
  return input.view();
}

std::vector<std::string> compactLines(const Model& m, const modalRect& rect) {
  // A panel of 66 cells gives (66 - 8) / 4 = 14 for the label and 66 - 14 - 9 = 43 for the value.
  // With the blank between them that makes 58 of the 60 body cells.
  const int labelWidth = std::clamp((rect.width - 8) / 4, 12, 17);
  const int valueWidth = std::max(rect.width - labelWidth - 9, 12);
  std::vector<std::string> lines;
  for (size_t i = 0; i < m.providerForm.size(); ++i) {
    const bool focused = static_cast<int64_t>(i) == m.providerAt;
    const text::Style labelStyle = focused ? text::Style().bold(true).foreground(colorAccent) : dimStyle;
    // Width and maximum are equal so that the background fills the same number of cells on each
    // row, however short the value.
    const text::Style valueStyle = text::Style()
                                       .width(valueWidth)
                                       .maxWidth(valueWidth)
                                       .background(focused ? colorBorder : colorSelectionBackground)
                                       .foreground(colorText)
                                       .bold(focused)
                                       .padding(0, 1);
    // Cut to the room inside the padding: a value never wraps onto a second row.
    const std::string value = text::truncate(valueText(m, i, valueWidth - 3, valueWidth - 5), valueWidth - 2);
    const std::string label = text::truncate(labelOf(m, i), labelWidth);
    lines.push_back(labelStyle.width(labelWidth).render(label) + " " + valueStyle.render(value));
  }
  return lines;
}

std::vector<std::string> roomyLines(const Model& m, const modalRect& rect) {
  std::vector<std::string> lines;
  // The border is drawn outside this width: 66 - 8 = 58 cells plus two for the border fill the
  // body of 60.
  const int boxWidth = rect.width - 8;
  for (size_t i = 0; i < m.providerForm.size(); ++i) {
    const bool focused = static_cast<int64_t>(i) == m.providerAt;
    const text::Style labelStyle = focused ? text::Style().bold(true).foreground(colorAccent) : dimStyle;
    const text::Style box = text::Style()
                                .width(boxWidth)
                                .background(colorSelectionBackground)
                                .foreground(colorText)
                                .padding(0, 1)
                                .border(text::Border::rounded())
                                .borderForeground(focused ? colorAccent : colorBorder);
    const std::string value =
        text::truncate(valueText(m, i, std::max(rect.width - 12, 12), std::max(rect.width - 16, 1)), boxWidth - 2);
    // One label row and three box rows make four rows an input. Clicks are mapped back to inputs
    // by that count, so a change here must be matched in the mouse handling and the height rule.
    lines.push_back(labelStyle.render(labelOf(m, i)));
    // Held in a local because the loop reads its lines as string views; each is copied into the
    // result.
    const std::string drawn = box.render(value);
    for (std::string_view line : text::splitLines(drawn)) lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

std::string providerFormView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = providerFormModalGeometryFor(width, height, m.providerForm.size());
  // Decided from the height of the rectangle just computed, so the layout drawn fits the panel it
  // is drawn in.
  const bool compact = providerFormCompact(rect.height, m.providerForm.size());
  const std::vector<std::string> lines = compact ? compactLines(m, rect) : roomyLines(m, rect);
  const std::string_view title = m.providerCreating ? "New Provider" : "Edit Provider";
  const std::string_view subtitle = m.providerCreating ? "Create an upstream provider and its first model"
                                                       : "Leave API key blank to keep the existing credential";
  const std::string_view footer =
      compact ? "tab next   ←→ change option   enter continue/save   esc back"
              : "tab next field   ←→ cycle type/toggle options   enter continue/save   esc back";
  return renderModal(width, height, rect, title, subtitle, text::joinLines(lines), footer);
}

}  // namespace ozmira::tui
