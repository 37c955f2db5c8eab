#include "text/wrap.h"

#include <utility>

#include "text/escape.h"
#include "text/segment.h"
#include "text/sgr.h"

namespace ozmira::text {

namespace {

// Collects output lines, carrying the open SGR state across breaks.
class LineBuilder {
 public:
  // Lines go to `lines`; the first starts with the sequences `open` left
  // in force.
  LineBuilder(std::vector<std::string>& lines, std::string open)
      : lines_(lines), current_(open), open_(std::move(open)) {}

  void escape(std::string_view sequence) {
    current_.append(sequence);
    const auto params = sgrParameters(sequence);
    if (!params) return;
    if (sgrResets(*params)) {
      open_ = (params->empty() || *params == "0") ? std::string() : std::string(sequence);
    } else {
      open_.append(sequence);
    }
  }
  void cluster(std::string_view bytes, int width) {
    current_.append(bytes);
    width_ += width;
  }
  int width() const { return width_; }
  const std::string& open() const { return open_; }
  void breakLine() {
    if (!open_.empty()) current_.append(kSgrReset);
    lines_.push_back(std::move(current_));
    current_ = open_;
    width_ = 0;
  }
  void finish() { lines_.push_back(std::move(current_)); }

 private:
  std::vector<std::string>& lines_;
  std::string current_;
  std::string open_;  // SGR sequences in force since the last reset
  int width_ = 0;
};

// A run of blanks or a run of other clusters, with the escapes inside it.
struct Run {
  std::vector<Segment> segments;
  int width = 0;
  bool blank = false;
};

// A line's runs one after another, each read into a run whose room is
// reused: a line can be megabytes, and holding all its runs at once cost
// an allocation per word.
class RunReader {
 public:
  explicit RunReader(std::string_view line) : segmenter_(line) { more_ = segmenter_.next(next_); }

  bool next(Run& run) {
    if (!more_) return false;
    run.segments.clear();
    run.width = 0;
    run.blank = !next_.escape && next_.bytes == " ";
    do {
      run.segments.push_back(next_);
      run.width += next_.width;
      more_ = segmenter_.next(next_);
    } while (more_ && (next_.escape || (next_.bytes == " ") == run.blank));
    return true;
  }

 private:
  Segmenter segmenter_;
  Segment next_;
  bool more_ = false;
};

void emitEscapes(const Run& run, LineBuilder& builder) {
  for (const Segment& s : run.segments) {
    if (s.escape) builder.escape(s.bytes);
  }
}

void emit(const Run& run, LineBuilder& builder) {
  for (const Segment& s : run.segments) {
    if (s.escape) {
      builder.escape(s.bytes);
    } else {
      builder.cluster(s.bytes, s.width);
    }
  }
}

// The run's escapes, and its clusters as far as they fit on the line.
void emitFitting(const Run& run, LineBuilder& builder, int width) {
  for (const Segment& s : run.segments) {
    if (s.escape) {
      builder.escape(s.bytes);
    } else if (builder.width() + s.width <= width) {
      builder.cluster(s.bytes, s.width);
    }
  }
}

}  // namespace

std::vector<std::string> wrapLine(std::string_view line, int width) {
  if (width <= 0) return {std::string(line)};
  std::vector<std::string> lines;
  wrapLineFrom(line, width, {}, std::string_view::npos, lines);
  return lines;
}

std::optional<wrapPoint> wrapLineFrom(std::string_view line, int width, const wrapPoint& from, std::size_t stop,
                                      std::vector<std::string>& out) {
  LineBuilder builder(out, from.open);
  Run run, blanks;
  bool pendingBlanks = false;  // blanks holds the run of blanks before this word
  bool lineStarted = false;    // a word was placed on the current output line
  bool anyWord = from.at > 0;  // a word was placed anywhere
  RunReader reader(line.substr(from.at));
  while (reader.next(run)) {
    if (run.blank) {
      if (!anyWord) {
        emitFitting(run, builder, width);  // leading indentation stays
      } else {
        std::swap(blanks, run);
        pendingBlanks = true;
      }
      continue;
    }
    const int blankWidth = pendingBlanks ? blanks.width : 0;
    if (lineStarted && builder.width() + blankWidth + run.width <= width) {
      if (pendingBlanks) emit(blanks, builder);
    } else {
      if (pendingBlanks) emitEscapes(blanks, builder);
      if (lineStarted) {
        builder.breakLine();
        const auto at = static_cast<std::size_t>(run.segments.front().bytes.data() - line.data());
        if (at >= stop) return wrapPoint{at, builder.open()};
      }
    }
    pendingBlanks = false;
    if (builder.width() + run.width <= width) {
      emit(run, builder);
    } else {
      // Wider than a line: split between clusters.
      for (const Segment& s : run.segments) {
        if (s.escape) {
          builder.escape(s.bytes);
          continue;
        }
        if (builder.width() > 0 && builder.width() + s.width > width) builder.breakLine();
        builder.cluster(s.bytes, s.width);
      }
    }
    lineStarted = anyWord = true;
  }
  if (pendingBlanks) emitFitting(blanks, builder, width);  // trailing blanks
  builder.finish();
  return std::nullopt;
}

std::string wrap(std::string_view text, int width) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t end = text.find('\n', start);
    for (const std::string& line : wrapLine(text.substr(start, end - start), width)) {
      if (!first) out.push_back('\n');
      out.append(line);
      first = false;
    }
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

}  // namespace ozmira::text
