#include "term/renderer.h"

#include <cstring>
#include <utility>

namespace ozmira::term {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kReset = "\x1b[m";
// Resets attributes first so the erase leaves default-coloured cells.
constexpr std::string_view kResetAndEraseLine = "\x1b[m\x1b[2K";

void moveToRow(std::string& out, std::size_t row) {
  char buf[24];
  char* p = buf + sizeof buf;
  *--p = 'H';
  for (std::size_t n = row + 1; n; n /= 10) *--p = static_cast<char>('0' + n % 10);
  *--p = '[';
  *--p = '\x1b';
  out.append(p, buf + sizeof buf - p);
}

}  // namespace

void Renderer::splitLines(std::string_view frame, int rows, std::vector<Line>& lines) {
  lines.clear();
  const char* begin = frame.data();
  const char* p = begin;
  const char* end = p + frame.size();
  while (rows <= 0 || static_cast<int>(lines.size()) < rows) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* stop = nl ? nl : end;
    lines.push_back({static_cast<std::size_t>(p - begin), static_cast<std::size_t>(stop - p)});
    if (!nl) break;
    p = nl + 1;
  }
}

void Renderer::resize(int rows) {
  rows_ = rows;
  redraw_ = true;
}

std::string Renderer::render(std::string frame) {
  splitLines(frame, rows_, next_);
  const auto line = [&](std::size_t row) {
    return std::string_view(frame).substr(next_[row].offset, next_[row].size);
  };
  const auto oldLine = [&](std::size_t row) {
    return std::string_view(frame_).substr(lines_[row].offset, lines_[row].size);
  };

  std::string out;
  if (redraw_) {
    out.reserve(frame.size() + next_.size() * 12 + 32);
    out += kSyncBegin;
    out += kReset;
    out += kClearScreen;
    for (std::size_t row = 0; row < next_.size(); ++row) {
      if (next_[row].size == 0) continue;
      moveToRow(out, row);
      out += line(row);
      out += kReset;
    }
  } else {
    for (std::size_t row = 0; row < next_.size(); ++row) {
      if (row < lines_.size() && oldLine(row) == line(row)) continue;
      if (out.empty()) out += kSyncBegin;
      moveToRow(out, row);
      out += kResetAndEraseLine;
      out += line(row);
    }
    for (std::size_t row = next_.size(); row < lines_.size(); ++row) {
      if (lines_[row].size == 0) continue;
      if (out.empty()) out += kSyncBegin;
      moveToRow(out, row);
      out += kResetAndEraseLine;
    }
    if (!out.empty()) out += kReset;
  }
  if (!out.empty()) out += kSyncEnd;

  redraw_ = false;
  frame_ = std::move(frame);
  std::swap(lines_, next_);
  return out;
}

}  // namespace ozmira::term
