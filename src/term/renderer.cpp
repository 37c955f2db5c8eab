#include "term/renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "term/line_copy.h"

namespace ozmira::term {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kReset = "\x1b[m";
// Erases take the current background (as terminals do), so attributes are
// reset and the ground set first.
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kEraseLine = "\x1b[2K";
// The most a CUP with up to 20 digits takes.
constexpr std::size_t kMaxMove = 24;

// Appends to a buffer sized for the worst case.
struct Writer {
  char* end;

  void put(std::string_view bytes) {
    std::memcpy(end, bytes.data(), bytes.size());
    end += bytes.size();
  }

  // CUP to the row's first column.
  void moveToRow(std::size_t row) {
    put("\x1b[");
    const std::size_t n = row + 1;
    if (n < 10) {
      *end++ = static_cast<char>('0' + n);
    } else if (n < 100) {
      *end++ = static_cast<char>('0' + n / 10);
      *end++ = static_cast<char>('0' + n % 10);
    } else {
      std::size_t digits = 0;
      for (std::size_t rest = n; rest; rest /= 10) ++digits;
      end += digits;
      char* p = end;
      for (std::size_t rest = n; rest; rest /= 10) *--p = static_cast<char>('0' + rest % 10);
    }
    put("H");
  }
};

}  // namespace

void Renderer::paint(std::string_view groundSgr) {
  std::string clear = std::string(kReset).append(groundSgr).append(kClearScreen);
  if (clear == clearScreen_) return;
  clearScreen_ = std::move(clear);
  resetAndEraseLine_ = std::string(kReset).append(groundSgr).append(kEraseLine);
  redraw_ = true;
}

void Renderer::resize(int rows) {
  rows_ = rows;
  redraw_ = true;
}

const std::string& Renderer::render(std::string frame) {
  const char* data = frame.data();
  const std::size_t size = frame.size();
  const std::size_t maxRows = rows_ > 0 ? static_cast<std::size_t>(rows_) : size + 1;
  const std::size_t rowsBound = std::min(maxRows, size + 1);
  const std::size_t rowStart = kMaxMove + resetAndEraseLine_.size();
  const std::size_t bound = kSyncBegin.size() + clearScreen_.size() + size +
                            std::max(rowsBound, lines_.size()) * rowStart + kReset.size() + kSyncEnd.size();
  // Locals, so that the loop keeps them in registers across the copies.
  const bool redraw = redraw_;
  const LineCopy copy = copyLine;
  const Line* const old = lines_.data();
  const std::size_t oldRows = redraw ? 0 : lines_.size();
  const char* const previous = frame_.data();
  next_.clear();

  out_.resize_and_overwrite(bound, [&](char* buf, std::size_t) {
    // The synchronized-output bracket is written first and dropped again
    // when nothing changed.
    Writer out{buf};
    out.put(kSyncBegin);
    const char* const unchanged = out.end;
    if (redraw) out.put(clearScreen_);
    std::size_t pos = 0;
    for (std::size_t row = 0; row < rowsBound; ++row) {
      // A row equal to the old one is found by comparing in place, so in
      // the steady state each byte is read once; other rows end at '\n'.
      Line line{pos, 0};
      const bool same = row < oldRows && size - pos >= old[row].size &&
                        (pos + old[row].size == size || data[pos + old[row].size] == '\n') &&
                        std::memcmp(data + pos, previous + old[row].offset, old[row].size) == 0;
      if (same) {
        line.size = old[row].size;
      } else {
        char* const rowStart = out.end;
        out.moveToRow(row);
        if (!redraw) out.put(resetAndEraseLine_);
        // The line is found and copied in one pass; the buffer holds every
        // byte left in the frame, so the copy has room.
        line.size = copy(out.end, data + pos, size - pos);
        out.end += line.size;
        if (redraw) {
          // A cleared screen needs nothing for an empty row.
          if (line.size == 0) out.end = rowStart;
          else out.put(kReset);
        }
      }
      next_.push_back(line);
      pos += line.size;
      if (pos >= size) break;
      ++pos;  // the '\n'
    }
    for (std::size_t row = next_.size(); row < oldRows; ++row) {
      if (old[row].size == 0) continue;
      out.moveToRow(row);
      out.put(resetAndEraseLine_);
    }
    if (out.end == unchanged) return std::size_t{0};
    if (!redraw) out.put(kReset);
    out.put(kSyncEnd);
    return static_cast<std::size_t>(out.end - buf);
  });

  redraw_ = false;
  frame_ = std::move(frame);
  std::swap(lines_, next_);
  return out_;
}

}  // namespace ozmira::term
