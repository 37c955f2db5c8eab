#pragma once

// A window of fixed size onto a longer text: the content's lines from the
// vertical offset on, each cut or padded to the width, as many as the
// height holds. The offset always stays inside the content: at most the
// line count minus the height, and at least 0. The content is a text given
// whole, or a LineSource shared with its owner, of which only the rows in
// view are read.

#include <memory>
#include <string>
#include <string_view>

#include "widgets/line_source.h"

namespace ozmira::widgets {

class Viewport {
 public:
  Viewport() = default;
  Viewport(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  void setWidth(int width);
  void setHeight(int height);  // keeps the offset inside the content

  // Replaces the content; the offset is kept as far as the content allows.
  void setContent(std::string_view content);
  // The same for a text held elsewhere; the viewport keeps it alive and
  // reads it only when drawing.
  void setContent(std::shared_ptr<const LineSource> content);

  int yOffset() const { return yOffset_; }
  void setYOffset(int offset);  // clamped to the content

  void lineUp(int n);
  void lineDown(int n);
  void pageUp() { lineUp(height_); }
  void pageDown() { lineDown(height_); }
  void halfPageUp() { lineUp(height_ / 2); }
  void halfPageDown() { lineDown(height_ / 2); }
  void gotoTop() { setYOffset(0); }
  void gotoBottom() { setYOffset(maxYOffset()); }

  bool atTop() const { return yOffset_ <= 0; }
  bool atBottom() const { return yOffset_ >= maxYOffset(); }

  // How far down the view is, from 0 at the top to 1 at the bottom; 1 when
  // everything fits.
  double scrollPercent() const;

  int totalLineCount() const;
  // Lines of content shown now.
  int visibleLineCount() const;

  // height rows of exactly width cells (when a width is set).
  std::string view() const;

 private:
  int maxYOffset() const;

  int width_ = 0;
  int height_ = 0;
  int yOffset_ = 0;
  std::shared_ptr<const LineSource> content_;
};

}  // namespace ozmira::widgets
