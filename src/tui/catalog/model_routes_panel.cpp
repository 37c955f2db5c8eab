/*
 * Renders the model-routes panel as text from the model, without changing any state.
 * `modelModalView` computes the rectangle, the filtered models, the column widths and the row
 * count once, then hands them to helpers that build the search line, the three columns and the
 * detail line. Without providers it draws a setup prompt instead. The order of the body lines and
 * the scrolling windows are also what the mouse code assumes, so a change in layout here moves the
 * click targets.
 */
#include "tui/catalog/model_routes_panel.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/catalog/catalog.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/kit/display_text.h"
#include "tui/kit/labels.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/kit/text_fit.h"
#include "tui/kit/word_wrap.h"

namespace ozmira::tui {
namespace {

const text::Style headerStyle = text::Style().bold(true).foreground(colorMuted);

// A runtime-supplied name on one row, cut to `width` cells.
std::string clipLabel(std::string_view name, int width) { return clip(sanitizeLabelText(name), width); }

// The selected purpose's label as sent (the catalogue's when it was empty).
std::string purposeLabel(const std::optional<protocol::ModelPurpose>& purpose) {
  return purpose ? sanitizeLabelText(purpose->Label) : "";
}

bool blank(std::string_view text) { return base::trimSpace(text).empty(); }

// The input stays visible after a search has ended as long as it holds text, so a filter that
// still shortens the list can be seen. The hint needs both no search and no text; for the label
// "Multimodal" it reads "Press / to search multimodal models".
std::string searchLine(const Model& m, const std::optional<protocol::ModelPurpose>& purpose) {
  if (m.modelSearching || !m.modelSearch.value().empty()) {
    return text::Style().foreground(colorAccent).render("⌕  ") + m.modelSearch.view();
  }
  const std::string label = purposeLabel(purpose);
  const std::string word = blank(label) ? "purpose" : base::toLower(label);
  return dimStyle.render("⌕  Press / to search " + word + " models");
}

std::string headerCell(const Model& m, int column, const std::string& title, int width) {
  // The marker is added before padding, so it uses up the column's own width and the next header
  // stays in place when focus moves.
  const std::string text = (m.modelColumnFocus == column ? "▸ " : "") + title;
  return padRight(headerStyle.render(text), width);
}

// `rows` lines of one column: a window of `count` entries around `cursor`,
// each drawn by `row(index, selected)`, blanks of `width` below.
template <typename Row>
std::vector<std::string> columnLines(int count, int64_t cursor, bool focused, int rows, int width, Row row) {
  std::vector<std::string> lines;
  // The mouse handler calls `visibleWindow` with the same cursor, count and row number to find the
  // entry under a press; different arguments here would make it pick another row than the one
  // drawn.
  const listWindow window = visibleWindow(static_cast<int>(cursor), count, rows);
  for (int i = window.start; i < window.end; ++i) {
    // The cursor row is drawn as selected only in the focused column, so at most one row in the
    // panel is highlighted.
    lines.push_back(row(static_cast<size_t>(i), focused && i == cursor));
  }
  while (static_cast<int>(lines.size()) < rows) lines.emplace_back(static_cast<size_t>(width), ' ');
  // Short lists have been filled up to `rows` lines by now, which keeps the columns level with the
  // dividers when they are joined.
  return lines;
}

// The two leading spaces are part of the tag, so measuring the string also accounts for its
// distance from the name.
std::string modelTags(const protocol::Model& model) {
  if (model.SupportsTools && model.SupportsVision) return "  tools·vision";
  if (model.SupportsTools) return "  tools";
  if (model.SupportsVision) return "  vision";
  return "";
}

std::string columns(const Model& m, const std::vector<protocol::Model>& models, const modelColumnWidths& widths,
                    int rows) {
  const auto purposes = columnLines(
      static_cast<int>(m.modelPurposes.size()), m.modelPurposeIndex, m.modelColumnFocus == 0, rows, widths.purposes,
      [&](size_t i, bool selected) {
        const protocol::ModelPurpose& purpose = m.modelPurposes[i];
        // Both marks take two cells, which keeps the labels aligned whether or not a purpose has a
        // model.
        const std::string mark = purpose.CurrentModel ? "✓ " : "  ";
        // The leading space and the mark use 3 cells, so a 24-cell column leaves 21 for the label.
        return selectedRow(" " + mark + clipLabel(purpose.Label, std::max(widths.purposes - 3, 6)),
                           widths.purposes, selected);
      });
  const auto providers = columnLines(
      static_cast<int>(m.providers.size()), m.modelProviderIndex, m.modelColumnFocus == 1, rows, widths.providers,
      [&](size_t i, bool selected) {
        const protocol::Provider& provider = m.providers[i];
        const std::string count = std::to_string(providerModelCount(m, provider.ID));
        const int countWidth = text::stringWidth(count);
        // The count is never cut; the name gives way. In 24 cells with the count "20", the name
        // gets 24 - 2 - 5 = 17 cells.
        const std::string name = clipLabel(provider.Name, widths.providers - countWidth - 5);
        // The 3 covers two leading spaces and one trailing space, which puts the counts flush
        // right. For "One" and "20" in 24 cells the gap is 24 - 3 - 2 - 3 = 16.
        const int gap = std::max(widths.providers - 3 - countWidth - text::stringWidth(name), 1);
        return selectedRow("  " + name + std::string(static_cast<size_t>(gap), ' ') + count + " ", widths.providers,
                           selected);
      });
  std::vector<std::string> modelRows;
  // An empty list needs its own branch because `columnLines` would draw only blanks. The wording
  // tells a provider without models from a search that matched nothing.
  if (models.empty()) {
    const std::string empty = blank(m.modelSearch.value()) ? "  No models" : "  No matching models";
    modelRows = {mutedStyle.render(padRight(empty, widths.models))};
    while (static_cast<int>(modelRows.size()) < rows) modelRows.emplace_back(static_cast<size_t>(widths.models), ' ');
  } else {
    modelRows = columnLines(static_cast<int>(models.size()), m.modelIndex, m.modelColumnFocus == 2, rows,
                            widths.models, [&](size_t i, bool selected) {
                              const protocol::Model& model = models[i];
                              const std::string mark = modelSelectedForPurpose(m, model) ? "✓ " : "  ";
                              const std::string tags = modelTags(model);
                              // Tags are reserved first so that a long name cannot push them out:
                              // 44 cells with "  tools" (7 cells) leave 34 for the name.
                              const int room = widths.models - text::stringWidth(tags) - 3;
                              return selectedRow(" " + mark + clip(modelName(model), room) + tags, widths.models,
                                                 selected);
                            });
  }
  return text::joinHorizontal({text::joinLines(purposes), verticalDivider(rows), text::joinLines(providers),
                               verticalDivider(rows), text::joinLines(modelRows)});
}

// Picks one status by precedence: a highlighted model first, then an empty list, then the current
// assignment, then "no model selected". The order matters, since each later case assumes that the
// earlier ones did not apply.
std::string detailLine(const Model& m, const std::vector<protocol::Model>& models,
                       const std::optional<protocol::ModelPurpose>& purpose, int panelWidth) {
  const std::string label = purposeLabel(purpose);
  const std::string named = blank(label) ? "Purpose" : label;
  const std::optional<protocol::Model> current = purpose ? purpose->CurrentModel : std::nullopt;
  // Stays empty without a current model, so it may be rendered only where `current` has been
  // checked.
  const std::string assigned = current ? fmt::format("✓  {} · {}", named, modelName(*current)) : "";
  if (const auto highlighted = selectedModel(m)) {
    const std::string state = modelSelectedForPurpose(m, *highlighted) ? "currently assigned" : "enter assign";
    // With an assignment in place the line has to hold two models, so the highlighted one is cut
    // to 18 cells. Without one, the branch below has room for its upstream ID, numeric ID and
    // protocol.
    if (current) {
      return mutedStyle.render(assigned) +
             dimStyle.render("   highlight " + clip(modelName(*highlighted), 18) + "   " + state);
    }
    // A 104-cell panel gives the upstream ID 50 cells; at 66 cells or fewer it gets the minimum of
    // 12.
    return mutedStyle.render(named + " · " + clipLabel(highlighted->UpstreamModelID, std::max(panelWidth - 54, 12))) +
           dimStyle.render(fmt::format("   id {}   {}   {}", highlighted->ID, sanitizeLabelText(highlighted->Protocol),
                                       state));
  }
  const auto provider = selectedModelProvider(m);
  if (provider && models.empty()) {
    const std::string lead = purpose && purpose->RequiresVision ? "No vision-capable models in " : "No models available in ";
    return mutedStyle.render(lead + sanitizeLabelText(provider->Name)) +
           dimStyle.render("   ·   r refresh   ·   /provider edit");
  }
  // During a search with nothing highlighted the assignment is left out and the last line is shown
  // instead.
  if (current && !m.modelSearching) return mutedStyle.render(assigned);
  return mutedStyle.render(named + " · no model selected");
}

}  // namespace

std::string modelProviderEmptyState(int width, int height) {
  // A width of 60 gives 52 cells of text and 98 gives the cap of 68. Wrapping and centring share
  // this value, so the wrapped lines fit the block they are centred in.
  const int textWidth = std::clamp(width - 8, 24, 68);
  const std::string message = wrapText(
      "Add an OpenAI-compatible, OpenAI Responses, or Anthropic provider. Ozmira Rude will then show only that "
      "provider's models here.",
      textWidth, 3);
  const std::string stack = text::joinVertical(
      text::Align::Center,
      {text::Style().bold(true).foreground(colorAccent).render("◇"), "",
       text::Style().bold(true).foreground(colorText).render("No providers configured"),
       mutedStyle.width(textWidth).align(text::Align::Center).render(message), "",
       text::Style().bold(true).foreground(colorText).background(colorBlue).padding(0, 2).render(
           "p  Configure Provider")});
  return text::place(width, height, stack);
}

std::string modelModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = modelModalGeometryFor(width, height);
  const int bodyWidth = rect.width - 6;
  // Returns before any column is laid out. `handleModelMouse` makes the same check first, so a
  // press anywhere on this prompt leads to the provider form.
  if (m.providers.empty()) {
    return renderModal(width, height, rect, "Choose Model", "Configure a provider before selecting its models",
                       modelProviderEmptyState(bodyWidth, std::max(rect.height - 8, 1)),
                       "p / enter configure provider   r refresh   esc close   ·   click to configure");
  }
  const auto purpose = selectedModelPurpose(m);
  // Filtered once and shared, so the header count, the rows, the detail line and the footer
  // describe the same list.
  const std::vector<protocol::Model> models = filteredModels(m);
  // Takes the full panel width, not `bodyWidth`, just as `columnAt` does. At 104 cells the columns
  // and two dividers add up to 24 + 3 + 24 + 3 + 44 = 98, exactly the body.
  const modelColumnWidths widths = modelPickerColumnWidths(rect.width);
  const int rows = modelPageRows(rect.height);
  const int count = static_cast<int>(models.size());

  // The three spaces between headers match the width of the dividers below, keeping each title
  // above its column.
  const std::string headers = headerCell(m, 0, "PURPOSES", widths.purposes) + "   " +
                              headerCell(m, 1, "PROVIDERS", widths.providers) + "   " +
                              headerCell(m, 2, fmt::format("MODELS  {}", count), widths.models);
  // The search line is row 0 and the headers are row 2, so entries start at row 3, the value of
  // `kFirstColumnRow` in the input code. Another line above the columns would shift every press by
  // one.
  const std::string body = text::joinLines({searchLine(m, purpose), "", headers, columns(m, models, widths, rows), "",
                                            detailLine(m, models, purpose, rect.width)});

  const std::string description = purpose ? sanitizeLabelText(purpose->Description) : "";
  const std::string subtitle = blank(description) ? "Models are scoped to the selected provider" : description;
  // The position and total are those of the models list, whichever column has the focus.
  const std::string footer =
      fmt::format("←→ column   ↑↓ move   tab focus   enter assign   / search   esc close   {}/{}",
                  safePosition(static_cast<int>(m.modelIndex), count), count);
  // The column minimums can exceed a narrow body, so the lines are cut to keep them inside the
  // frame.
  return renderModal(width, height, rect, "Model Routes", clip(subtitle, bodyWidth), cutLines(body, bodyWidth),
                     footer);
}

}  // namespace ozmira::tui
