#include "term/renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ozmira::term {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kClearScreen = "\x1b[m\x1b[H\x1b[2J";
constexpr std::string_view kReset = "\x1b[m";
// Resets attributes first so the erase leaves default-coloured cells.
constexpr std::string_view kResetAndEraseLine = "\x1b[m\x1b[2K";

// Appends to a buffer sized for the worst case.
struct Writer {
  char* end;

  void put(std::string_view bytes) {
    std::memcpy(end, bytes.data(), bytes.size());
    end += bytes.size();
  }

  // CUP to the row's first column.
  void moveToRow(std::size_t row) {
    char digits[20];
    char* p = digits + sizeof digits;
    for (std::size_t n = row + 1; n; n /= 10) *--p = static_cast<char>('0' + n % 10);
    put("\x1b[");
    put({p, static_cast<std::size_t>(digits + sizeof digits - p)});
    put("H");
  }

  // The synchronized-output bracket opens before the first change.
  void beginUpdate(const char* start) {
    if (end == start) put(kSyncBegin);
  }
};

}  // namespace

void Renderer::resize(int rows) {
  rows_ = rows;
  redraw_ = true;
}

const std::string& Renderer::render(std::string frame) {
  next_.clear();
  const char* data = frame.data();
  const std::size_t size = frame.size();
  const std::size_t maxRows = rows_ > 0 ? static_cast<std::size_t>(rows_) : size + 1;
  const std::size_t rowsBound = std::max(std::min(maxRows, size + 1), lines_.size());
  // The most an update can take: every row moved to, erased and written.
  constexpr std::size_t kPerRow = 24 + kResetAndEraseLine.size();
  const std::size_t bound = kSyncBegin.size() + kClearScreen.size() + size +
                            rowsBound * kPerRow + kReset.size() + kSyncEnd.size();
  out_.resize_and_overwrite(bound, [&](char* buf, std::size_t) {
    Writer out{buf};
    if (redraw_) {
      out.put(kSyncBegin);
      out.put(kClearScreen);
    }
    std::size_t pos = 0;
    for (std::size_t row = 0; row < maxRows; ++row) {
      // A row equal to the old one is found by comparing in place, so in
      // the steady state each byte is read once; other rows end at '\n'.
      Line line;
      bool same = false;
      if (!redraw_ && row < lines_.size()) {
        const Line old = lines_[row];
        same = size - pos >= old.size &&
               (pos + old.size == size || data[pos + old.size] == '\n') &&
               std::memcmp(data + pos, frame_.data() + old.offset, old.size) == 0;
        if (same) line = {pos, old.size};
      }
      if (!same) {
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) : size;
        line = {pos, end - pos};
        if (redraw_) {
          if (line.size > 0) {
            out.moveToRow(row);
            out.put({data + pos, line.size});
            out.put(kReset);
          }
        } else {
          out.beginUpdate(buf);
          out.moveToRow(row);
          out.put(kResetAndEraseLine);
          out.put({data + pos, line.size});
        }
      }
      next_.push_back(line);
      pos = line.offset + line.size;
      if (pos >= size) break;
      ++pos;  // the '\n'
    }
    if (!redraw_) {
      for (std::size_t row = next_.size(); row < lines_.size(); ++row) {
        if (lines_[row].size == 0) continue;
        out.beginUpdate(buf);
        out.moveToRow(row);
        out.put(kResetAndEraseLine);
      }
      if (out.end != buf) out.put(kReset);
    }
    if (out.end != buf) out.put(kSyncEnd);
    return static_cast<std::size_t>(out.end - buf);
  });

  redraw_ = false;
  frame_ = std::move(frame);
  std::swap(lines_, next_);
  return out_;
}

}  // namespace ozmira::term
