/*
 * Turns the model's pending attachments into a block of at most three coloured rows.
 * attachmentRows gives the height of the block, attachmentVisibleCount derives from it how many
 * attachments get a row of their own, and attachmentView draws those rows and, when some are left
 * over, a last row that counts them. The drawing relies on the same two counts that callers see,
 * so the number of lines drawn and attachmentRows agree and have to be changed together.
 */
#include "tui/shell/attachment_view.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "text/truncate.h"
#include "tui/kit/byte_size.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

constexpr int64_t kMaxAttachmentRows = 3;

// A row held to exactly one screen line of `width` cells: the details hint
// after a long name would otherwise wrap the row.
std::string oneLine(const text::Style& style, std::string_view row, int width) {
  // Cut first, then pad: a long row shrinks to `width`, and a short one is filled with blanks so
  // that the row's background reaches the right edge.
  return style.render(padRight(text::truncate(row, width), width));
}

}  // namespace

attachmentLook attachmentAppearance(std::string_view category) {
  struct entry {
    std::string_view category;
    attachmentLook look;
  };
  static constexpr std::array<entry, 11> table{{
      {"pdf", {"▤", colorRed}},
      {"code", {"⌘", colorBlue}},
      {"text", {"≡", colorMuted}},
      {"audio", {"♪", colorPurple}},
      {"image", {"▣", colorBlue}},
      {"video", {"▶", colorPurple}},
      {"archive", {"◫", colorOrange}},
      {"document", {"▧", colorAccent}},
      {"directory", {"▰", colorAccent}},
      {"spreadsheet", {"▦", colorGreen}},
      {"presentation", {"▥", colorOrange}},
  }};
  for (const auto& e : table) {
    if (e.category == category) return e.look;
  }
  return {"◇", colorDim};
}

int64_t attachmentRows(const Model& m) {
  return std::min<int64_t>(static_cast<int64_t>(m.attachments.size()), kMaxAttachmentRows);
}

int64_t attachmentVisibleCount(const Model& m) {
  const int64_t rows = attachmentRows(m);
  // The summary takes one of the rows: 4 attachments in 3 rows leave 2 visible, while exactly 3
  // all keep their own row.
  if (static_cast<int64_t>(m.attachments.size()) > rows) return std::max<int64_t>(rows - 1, 0);
  return rows;
}

std::string attachmentView(const Model& m, int width) {
  if (m.attachments.empty()) return {};
  std::string out;
  const int64_t visible = attachmentVisibleCount(m);
  for (int64_t i = 0; i < visible; ++i) {
    const auto& a = m.attachments[static_cast<size_t>(i)];
    const attachmentLook look = attachmentAppearance(a.Category);
    const std::string size = a.IsDirectory ? "folder" : formatBytes(a.SizeBytes);
    // A file name may hold a line break: it must not take a second row.
    const std::string label = clip(fmt::format("{}  {}  ·  {}  ·  {}", look.glyph, sanitizeLabelText(a.Name),
                                               sanitizeLabelText(a.Category), size),
                                   std::max(width - 6, 8));
    const text::Style row = text::Style().foreground(look.color).background(colorDarkBackground);
    if (!out.empty()) out += '\n';
    // The label has at most `width` - 6 cells, or 8 if that is more. At 80 cells a full label and
    // the two blanks take 76, so only 4 cells of the hint survive the cut.
    out += oneLine(row, "  " + label + mutedStyle.render("   click for details"), width);
  }
  const int64_t rest = static_cast<int64_t>(m.attachments.size()) - visible;
  if (static_cast<int64_t>(m.attachments.size()) > attachmentRows(m)) {
    if (!out.empty()) out += '\n';
    out += oneLine(mutedStyle.background(colorDarkBackground),
                   fmt::format("  + {} more attachments  ·  click or /attachments to review", rest), width);
  }
  return out;
}

}  // namespace ozmira::tui
