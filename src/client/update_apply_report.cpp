#include "client/update_apply_report.h"

#include <chrono>
#include <vector>

#include "base/format.h"
#include "base/http_url.h"
#include "client/version_report.h"

namespace ozmira::client {

namespace {

constexpr size_t kOutputLines = 8;

// The duration to the nearest millisecond, halves away from zero.
std::chrono::nanoseconds roundToMilliseconds(base::Clock::duration duration) {
  using std::chrono::milliseconds;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration);
  auto half = std::chrono::nanoseconds(milliseconds(1)) / 2;
  return std::chrono::duration_cast<milliseconds>(ns.count() < 0 ? ns - half : ns + half);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string FormatApplyReport(const std::optional<base::Error>& error, const UpdateApplyResult& result) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += '\n';
  };
  line("Ozmira Rude update apply");
  line("  registry: " + valueOr(base::redactUrl(result.Registry), kEmptyValue));
  line("  channel:  " + valueOr(result.Channel, kEmptyValue));
  if (!result.Method.empty()) line("  method:   " + result.Method);
  if (result.Duration > base::Clock::duration::zero()) {
    line("  duration: " + base::formatDuration(roundToMilliseconds(result.Duration)));
  }
  if (result.OK) {
    line("  status:   ok");
    if (result.RestartRequired) {
      line("  restart:  required");
      line("  next:     Exit the TUI, restart ozmirad, then reopen to load new binaries");
    }
  } else {
    line("  status:   failed");
    std::string errorText(base::trimSpace(result.Error));
    if (errorText.empty() && error) errorText = error->message();
    if (!errorText.empty()) line("  error:    " + firstLine(errorText));
  }
  std::string_view output = base::trimSpace(result.Output);
  if (!output.empty()) {
    line("  output:");
    auto lines = splitLines(output);
    size_t first = lines.size() > kOutputLines ? lines.size() - kOutputLines : 0;
    for (size_t i = first; i < lines.size(); ++i) line("    " + std::string(lines[i]));
  }
  while (out.ends_with('\n')) out.pop_back();
  return out;
}

}  // namespace ozmira::client
