/*
 * Builds a block as a list of rows and joins them at the end. Colours are reduced to the profile
 * first and become parameter strings, which sgr() turns into an opening sequence and paint() wraps
 * around a span. Lines are measured before they are painted, so gaps are known when the blanks are
 * added. The frame goes around finished rows, and the maximum width is applied last, to rows that
 * already hold escapes.
 */
#include "text/style.h"

#include <algorithm>
#include <vector>

#include "text/escape.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/segment.h"
#include "text/sgr.h"
#include "text/truncate.h"
#include "text/width.h"
#include "text/wrap.h"

namespace ozmira::text {

namespace {

// Empty entries are skipped because an empty SGR parameter counts as 0 and would reset the others.
// With no entry left the result is empty, not "\x1b[m", which is itself a reset.
std::string sgr(const std::vector<std::string>& params) {
  std::string joined;
  for (const std::string& p : params) {
    if (p.empty()) continue;
    if (!joined.empty()) joined.push_back(';');
    joined.append(p);
  }
  return joined.empty() ? std::string() : "\x1b[" + joined + "m";
}

// text inside open ... reset, with `open` sent again after every full reset
// inside the text so that nested styles give this one back when they end.
std::string paint(std::string_view text, const std::string& open) {
  // Nothing to open or nothing to cover means no escapes at all, not even the closing reset.
  if (open.empty() || text.empty()) return std::string(text);
  std::string out = open;
  Segmenter segments(text);
  Segment segment;
  while (segments.next(segment)) {
    out.append(segment.bytes);
    if (!segment.escape) continue;
    const auto params = sgrParameters(segment.bytes);
    if (params && sgrResets(*params)) out.append(open);
  }
  out.append(kSgrReset);
  return out;
}

}  // namespace

Style Style::padding(int top, int right, int bottom, int left) const {
  return with([&](Style& s) {
    s.padTop_ = clampSize(top), s.padRight_ = clampSize(right);
    s.padBottom_ = clampSize(bottom), s.padLeft_ = clampSize(left);
  });
}

std::string Style::render(std::string_view text) const { return render(text, defaultColorProfile()); }

std::string Style::render(std::string_view text, ColorProfile profile) const {
  const std::string textOpen = sgr({bold_ ? "1" : "", italic_ ? "3" : "", underline_ ? "4" : "",
                                    strikethrough_ ? "9" : "", colorParameters(foreground_, profile, false),
                                    colorParameters(background_, profile, true)});
  // One line in a block without size, padding or border is only painted:
  // the common case, drawn by the hundred thousand in a long conversation.
  if (width_ == 0 && height_ == 0 && maxWidth_ == 0 && !hasBorder_ && padTop_ == 0 && padRight_ == 0 &&
      padBottom_ == 0 && padLeft_ == 0 && text.find('\n') == std::string_view::npos) {
    return paint(text, textOpen);
  }
  // Blanks get the background alone; with textOpen an underline would run through the padding.
  const std::string blankOpen = sgr({colorParameters(background_, profile, true)});

  // Lines of the content area, each at most `content` cells.
  std::vector<std::string> lines;
  int content = 0;
  if (width_ > 0) {
    content = std::max(width_ - padLeft_ - padRight_, 0);
    for (std::string_view line : splitLines(text)) {
      // The second cut holds each piece to the content width whatever wrapping returns, so the gap
      // computed below cannot be negative.
      for (const std::string& piece : wrapLine(line, content)) lines.push_back(truncate(piece, content));
    }
  } else {
    for (std::string_view line : splitLines(text)) {
      lines.emplace_back(line);
      content = std::max(content, stringWidth(line));
    }
  }
  // The clamp comes before the cast, since a negative difference would become a huge unsigned
  // count. Height 4 with padding 1 above and below asks for 2 rows.
  const std::size_t minRows = static_cast<std::size_t>(std::max(height_ - padTop_ - padBottom_, 0));
  if (lines.size() < minRows) lines.resize(minRows);

  const int inner = padLeft_ + content + padRight_;
  const std::string blankRow = paint(blanks(inner), blankOpen);
  std::vector<std::string> rows(static_cast<std::size_t>(padTop_), blankRow);
  for (const std::string& line : lines) {
    const int gap = content - stringWidth(line);
    // An odd gap puts the spare cell on the right when centring: a gap of 3 gives 1 before and 2
    // after.
    const int before = align_ == Align::Left ? 0 : (align_ == Align::Center ? gap / 2 : gap);
    rows.push_back(paint(blanks(padLeft_ + before), blankOpen) + paint(line, textOpen) +
                   paint(blanks(gap - before + padRight_), blankOpen));
  }
  rows.insert(rows.end(), static_cast<std::size_t>(padBottom_), blankRow);

  if (hasBorder_) {
    const std::string open = sgr({colorParameters(borderForeground_, profile, false)});
    const std::string left = paint(border_.left, open), right = paint(border_.right, open);
    for (std::string& row : rows) row = left + row + right;
    // The top and bottom rows are added after the loop has put sides on the others; added sooner,
    // they would get side glyphs too.
    rows.insert(rows.begin(),
                paint(std::string(border_.topLeft) + repeat(border_.top, inner) + std::string(border_.topRight), open));
    rows.push_back(
        paint(std::string(border_.bottomLeft) + repeat(border_.bottom, inner) + std::string(border_.bottomRight), open));
  }

  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.push_back('\n');
    // The cut keeps escapes beyond it, so a shortened row still ends in its reset and no colour
    // runs into the next row.
    out.append(maxWidth_ > 0 ? truncate(rows[i], maxWidth_) : rows[i]);
  }
  return out;
}

}  // namespace ozmira::text
