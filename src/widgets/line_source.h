#pragma once

// A text held elsewhere and read one line at a time, so that a widget can
// show a long text without copying it.

#include <cstddef>
#include <string_view>

namespace ozmira::widgets {

class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual size_t lineCount() const = 0;
  // Valid while the source lives and for index < lineCount().
  virtual std::string_view line(size_t index) const = 0;
};

}  // namespace ozmira::widgets
