/*
 * Holds the index of the first row shown and draws a block of rows from there. The offset is
 * changed through setYOffset alone, which clamps it, and a new height or new content runs it again
 * because either can move the lower end. Lines are fetched from the source in view() and nowhere
 * else.
 */
#include "widgets/viewport.h"

#include <algorithm>
#include <vector>

#include "text/lines.h"
#include "text/truncate.h"
#include "text/width.h"

namespace ozmira::widgets {
namespace {

// A text given whole, split once.
class ownedLines final : public LineSource {
 public:
  // The lines are copied, since the text behind the view may be gone by the time they are drawn.
  explicit ownedLines(std::string_view text) {
    for (auto line : text::splitLines(text)) lines_.emplace_back(line);
  }
  size_t lineCount() const override { return lines_.size(); }
  std::string_view line(size_t index) const override { return lines_[index]; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace

Viewport::Viewport(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

void Viewport::setWidth(int width) { width_ = std::max(width, 0); }

void Viewport::setHeight(int height) {
  height_ = std::max(height, 0);
  setYOffset(yOffset_);
}

void Viewport::setContent(std::string_view content) { setContent(std::make_shared<ownedLines>(content)); }

void Viewport::setContent(std::shared_ptr<const LineSource> content) {
  content_ = std::move(content);
  setYOffset(yOffset_);
}

int Viewport::totalLineCount() const { return content_ ? static_cast<int>(content_->lineCount()) : 0; }

// The floor of 0 covers content shorter than the window, and keeps the upper bound of the clamp
// below from falling under its lower one.
int Viewport::maxYOffset() const { return std::max(totalLineCount() - height_, 0); }

void Viewport::setYOffset(int offset) { yOffset_ = std::clamp(offset, 0, maxYOffset()); }

void Viewport::lineUp(int n) {
  // A negative count would scroll the other way, so it does nothing.
  if (n > 0) setYOffset(yOffset_ - n);
}

void Viewport::lineDown(int n) {
  if (n > 0) setYOffset(yOffset_ + n);
}

double Viewport::scrollPercent() const {
  const int range = maxYOffset();
  // Nothing to scroll, and no division by zero.
  if (range == 0) return 1.0;
  return std::clamp(static_cast<double>(yOffset_) / range, 0.0, 1.0);
}

int Viewport::visibleLineCount() const {
  // Should a shared source have shrunk since the offset was set, the difference is negative and
  // counts as 0.
  return std::clamp(totalLineCount() - yOffset_, 0, height_);
}

std::string Viewport::view() const {
  std::string out;
  for (int row = 0; row < height_; ++row) {
    if (row) out += '\n';
    const int index = yOffset_ + row;
    // Rows past the end are empty. Without content the count is 0, so content_ is not touched
    // while null.
    std::string line = index < totalLineCount() ? std::string(content_->line(static_cast<size_t>(index))) : std::string();
    if (width_ > 0) {
      int cells = text::stringWidth(line);
      if (cells > width_) {
        line = text::truncate(line, width_);
        cells = text::stringWidth(line);  // a wide character at the edge leaves a cell free
      }
      // Needs cells to be at most width_, or the cast would wrap to a huge count. Example: "日本語"
      // at width 5 is cut to 4 cells and gets one blank.
      line.append(static_cast<std::size_t>(width_ - cells), ' ');
    }
    out += line;
  }
  return out;
}

}  // namespace ozmira::widgets
