/*
 * Draws the provider modal from the model, which it reads but does not change. providerModalView
 * fixes the rectangle from the screen size, splits it into column sizes, then builds a list column
 * and a detail column as plain vectors of lines. The two are joined around a divider and handed to
 * renderModal with the title and key hints. Both columns follow the same layout value, so a change
 * to its widths moves the list and the details together.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/format.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "tui/catalog/catalog.h"
#include "tui/catalog/provider_panel.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/styled_lines.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

// Only the window around providerIndex is turned into rows. The result has at least listRows
// lines, so a short list still fills its column.
std::vector<std::string> listLines(const Model& m, const providerPanelLayout& layout) {
  const int n = static_cast<int>(m.providers.size());
  std::vector<std::string> lines;
  const listWindow window = visibleWindow(static_cast<int>(m.providerIndex), n, layout.listRows);
  for (int i = window.start; i < window.end; ++i) {
    const protocol::Provider& provider = m.providers[static_cast<size_t>(i)];
    // Two spaces, the marker and two more spaces take five columns; subtracting six leaves one
    // free at the right edge. A 24-column list gives the name 18.
    const std::string row = std::string("  ") + (provider.Enabled ? "●" : "○") + "  " +
                            clip(sanitizeLabelText(provider.Name), layout.listWidth - 6);
    lines.push_back(selectedRow(row, layout.listWidth, i == m.providerIndex));
  }
  if (n == 0) lines.push_back(mutedStyle.render(padRight("  No providers", layout.listWidth)));
  while (static_cast<int>(lines.size()) < layout.listRows) {
    lines.emplace_back(static_cast<size_t>(layout.listWidth), ' ');
  }
  return lines;
}

std::vector<std::string> detailLines(const Model& m, int width) {
  const auto provider = selectedProvider(m);
  if (!provider) {
    return {mutedStyle.render("No providers configured yet."), "",
            text::Style().foreground(colorAccent).render("[ N ] New Provider")};
  }
  // Trimmed before the empty test below, so a state of nothing but spaces also reads "unknown".
  const std::string health(base::trimSpace(provider->HealthState));
  // The credential itself is never known here: only whether one is stored.
  return {
      text::Style().bold(true).foreground(colorText).render(clip(sanitizeLabelText(provider->Name), width)),
      "",
      fieldLine("Protocol", sanitizeLabelText(providerTypeLabel(provider->Protocol)), width),
      fieldLine("Endpoint", sanitizeLabelText(provider->APIBase), width),
      fieldLine("API key", provider->CredentialConfigured ? "Configured" : "Not configured", width),
      fieldLine("Models", std::to_string(provider->ModelCount), width),
      fieldLine("Health", health.empty() ? "unknown" : sanitizeLabelText(health), width),
      fieldLine("Enabled", provider->Enabled ? "true" : "false", width),
      "",
      text::Style().foreground(colorAccent).render("[ Enter ] Edit") + "   " + mutedStyle.render("[ S ] Sync") +
          "   " + mutedStyle.render("[ N ] New"),
  };
}

}  // namespace

// Caps the height at 24 and centres again, since the base top belongs to the uncapped height: on
// 60 rows a base height of 40 becomes 24 with its top at 18.
modalRect providerModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect base = modalGeometryFor(screenWidth, screenHeight);
  const int height = std::min(base.height, 24);
  return {base.left, std::max((screenHeight - height) / 2, 0), base.width, height};
}

providerPanelLayout providerPanelLayoutFor(const modalRect& rect) {
  providerPanelLayout layout;
  // A width of 100 gives 94 / 3 = 31 list columns and 100 - 31 - 9 = 60 for details. The minimums
  // of 24 and 28 can exceed a narrow rectangle, which is why the view passes the joined body
  // through cutLines.
  layout.listWidth = std::clamp((rect.width - 6) / 3, 24, 34);
  layout.detailWidth = std::max(rect.width - layout.listWidth - 9, 28);
  layout.listRows = std::max(rect.height - 10, 6);
  return layout;
}

std::string providerModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = providerModalGeometryFor(width, height);
  const providerPanelLayout layout = providerPanelLayoutFor(rect);
  const std::vector<std::string> detail = detailLines(m, layout.detailWidth);
  // The divider has to reach the end of the taller column: a selected provider takes ten detail
  // lines, while listRows can be as low as six.
  const int rows = std::max(static_cast<int>(detail.size()), layout.listRows);
  const std::string body =
      text::joinHorizontal({text::joinLines(listLines(m, layout)), verticalDivider(rows), text::joinLines(detail)});
  return renderModal(width, height, rect, "Model Providers", "Maintain upstream endpoints and credentials",
                     cutLines(body, rect.width - 6),
                     "↑↓ select   enter edit   n new   s sync   r refresh   esc close   ·   mouse supported");
}

}  // namespace ozmira::tui
