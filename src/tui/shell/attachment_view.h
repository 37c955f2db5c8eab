#pragma once

// The pending attachments as rows above the composer box.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/color.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The glyph and colour of an attachment category (compared exactly).
struct attachmentLook {
  std::string_view glyph;
  text::Color color;
};
attachmentLook attachmentAppearance(std::string_view category);

// Rows the attachment block takes: the attachment count, at most 3.
int64_t attachmentRows(const Model& m);
// Attachments with a row of their own; with more attachments than rows the
// last row sums up the rest.
int64_t attachmentVisibleCount(const Model& m);

// The attachment rows joined by line feeds, each one line of `width` cells;
// empty without attachments.
std::string attachmentView(const Model& m, int width);

}  // namespace ozmira::tui
