/*
 * Turns loosely typed JSON values and timeline nodes into the short strings and numbers that
 * timeline renderers print. The value readers accept whatever type arrives and fall back to empty,
 * false or 0 instead of failing. The node readers build on text helpers from the kit: a body is
 * fetched, measured against a limit for its node type and clipped with a pointer line when it is
 * longer. The view and blank checks answer the same questions as the full text while avoiding its
 * cost where they can, so the three must agree on the fold rule. Apart from a constant fold table,
 * nothing is kept between calls.
 */
#include "tui/timeline/timeline_values.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>

#include "base/files.h"
#include "base/format.h"
#include "base/time.h"
#include "text/utf8.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/labels.h"
#include "tui/kit/node_text.h"

namespace ozmira::tui {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The shortest form of a double, in exponent form when the decimal exponent
// is below -4 or at least 6 ("1e+06", "1.5e-05").
std::string shortestNumber(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "+Inf" : "-Inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
  // The copy matters because the fixed form below reuses buf. 123456.0 gives "1.23456e+05" here,
  // so the exponent reads as 5 and the number is printed in full.
  std::string sci(buf, end);
  const size_t e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  if (exponent < -4 || exponent >= 6) {
    std::string mantissa = sci.substr(0, e);
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    // At least two exponent digits: 1e6 ends as "1e+06", while 1e300 keeps its three.
    if (digits.size() < 2) digits.insert(0, "0");
    return mantissa + "e" + (exponent < 0 ? "-" : "+") + digits;
  }
  auto [fend, fec] = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed);
  return std::string(buf, fend);
}

// The default text form, written without recursion: deeply nested values
// from outside must not exhaust the stack.
std::string defaultForm(const base::json::Value& root) {
  // One container still being written: the value and its next element to print. Frames point into
  // root, which outlives the loop.
  struct frame {
    const base::json::Value* value;
    base::json::Value::const_iterator next;
  };
  std::string out;
  auto scalar = [&](const base::json::Value& v) {
    if (v.is_null()) {
      out += "<nil>";
    } else if (v.is_string()) {
      out += v.get_ref<const std::string&>();
    } else if (v.is_boolean()) {
      out += v.get<bool>() ? "true" : "false";
    } else if (v.is_number_integer()) {
      out += v.dump();
    } else if (v.is_number()) {
      out += shortestNumber(v.get<double>());
    } else {
      out += v.dump();
    }
  };
  std::vector<frame> stack;
  auto open = [&](const base::json::Value& v) {
    if (v.is_array() || v.is_object()) {
      // Only the opening bracket is written here. The loop writes the closing one when the frame
      // runs out, so an empty list still gives "[]".
      out += v.is_array() ? "[" : "map[";
      stack.push_back({&v, v.begin()});
    } else {
      scalar(v);
    }
  };
  open(root);
  while (!stack.empty()) {
    frame& top = stack.back();
    if (top.next == top.value->end()) {
      out += ']';
      stack.pop_back();
      continue;
    }
    if (top.next != top.value->begin()) out += ' ';
    // Advance before open(), which may push a frame and reallocate the stack. After that call top
    // is dangling and must not be used.
    auto it = top.next++;
    if (top.value->is_object()) out += it.key() + ":";
    open(*it);
  }
  return out;
}

int64_t clampedInt(double number) {
  if (!std::isfinite(number)) return 0;
  const double truncated = std::trunc(number);
  // As a double this limit rounds up to 2^63, one past the largest int64_t, so ">=" also stops
  // that value, whose cast would be undefined.
  if (truncated >= 9223372036854775807.0) return kInt64Max;
  if (truncated <= -9223372036854775808.0) return kInt64Min;
  return static_cast<int64_t>(truncated);
}

// The leading optional sign and decimal digits of a trimmed text.
int64_t leadingInteger(std::string_view text) {
  text = base::trimSpace(text);
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests before multiplying, so nothing overflows. With 922337203685477580 read so far, a next
    // digit 7 still fits and gives the maximum, while 8 clamps.
    if (!negative && value > (kInt64Max - digit) / 10) return kInt64Max;
    if (negative && value < (kInt64Min + digit) / 10) return kInt64Min;
    // Negative numbers are built downwards, because the minimum has no positive counterpart to
    // negate.
    value = value * 10 + (negative ? -digit : digit);
  }
  return value;
}

std::string baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The characters past which a node's text of this type is folded; 0 for
// none.
size_t foldOf(std::string_view type) {
  // The transparent comparator lets find() take a string_view without building a string.
  static const std::map<std::string, size_t, std::less<>> folds{
      {"system", 900}, {"thinking", 1400}, {"tool_call", 700}, {"tool_result", 900}};
  const auto fold = folds.find(type);
  return fold == folds.end() ? 0 : fold->second;
}

// Counts code points, not bytes, and a body exactly at the limit is left whole.
bool folded(std::string_view body, size_t fold) { return fold > 0 && text::codePoints(body) > fold; }

}  // namespace

std::string anyText(const base::json::Value& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return std::string(base::trimSpace(value.get_ref<const std::string&>()));
  // Only the outer ends are trimmed: a padded text inside a list keeps its blanks.
  return std::string(base::trimSpace(defaultForm(value)));
}

bool anyBool(const base::json::Value& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) return base::toLowerASCII(base::trimSpace(value.get_ref<const std::string&>())) == "true";
  return false;
}

int64_t anyInt(const base::json::Value& value) {
  if (value.is_number_integer()) {
    // Unsigned values count as integers too, so they are checked first; one above the signed
    // maximum would otherwise turn negative.
    if (value.is_number_unsigned()) {
      const uint64_t u = value.get<uint64_t>();
      return u > static_cast<uint64_t>(kInt64Max) ? kInt64Max : static_cast<int64_t>(u);
    }
    return value.get<int64_t>();
  }
  if (value.is_number_float()) return clampedInt(value.get<double>());
  if (value.is_string()) return leadingInteger(value.get_ref<const std::string&>());
  return 0;
}

std::vector<std::string> nonEmptyStrings(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const auto& v : values) {
    std::string_view t = base::trimSpace(v);
    if (!t.empty()) out.emplace_back(t);
  }
  return out;
}

std::string activityNodeKey(const protocol::Node& node) {
  if (!node.ID.empty()) return node.ID;
  return node.ChainID.str() + ":" + std::to_string(node.Sequence);
}

std::string timelineNodeClock(const protocol::Node& node) {
  const std::string_view at = base::trimSpace(node.CreatedAt);
  if (at.empty()) return {};
  auto parsed = base::parseRFC3339(at);
  if (!parsed && at.size() > 10 && (at[10] == 'T' || at[10] == ' ')) {
    // A date and time of day without a zone reads as UTC.
    std::string utc(at);
    utc[10] = 'T';
    utc += 'Z';
    parsed = base::parseRFC3339(utc);
  }
  if (!parsed) return {};
  const std::time_t seconds = static_cast<std::time_t>(parsed->unixSeconds());
  std::tm local{};
  // Converts with the process time zone, so the same node shows another clock under another TZ.
  if (!localtime_r(&seconds, &local)) return {};
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", local.tm_hour, local.tm_min);
  return buf;
}

std::string timelineNodeMeta(const protocol::Node& node) {
  std::string out;
  if (std::string clock = timelineNodeClock(node); !clock.empty()) out = clock + " · ";
  return out + sanitizeLabelText(shortID(node.ChainID)) + " · " + std::to_string(node.Sequence);
}

std::string compactTimelinePath(std::string_view path) {
  path = base::trimSpace(path);
  if (path.empty()) return {};
  const std::string cleaned = base::cleanPath(path);
  const size_t slash = cleaned.rfind('/');
  // The slash stays on dir so that "/file.go" yields "/" and not an empty text. The parent then
  // reads as the root and only "file.go" is returned.
  const std::string dir = slash == std::string::npos ? "" : cleaned.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? cleaned : cleaned.substr(slash + 1);
  const std::string parent = baseName(base::cleanPath(dir));
  if (parent.empty() || parent == "." || parent == "/") return base;
  return parent + "/" + base;
}

std::string firstLine(std::string_view text) { return firstLineOfSanitized(sanitizeDisplayText(text)); }

std::string firstLineOfSanitized(std::string_view safe) {
  // Trimming comes before the search for a line end, so leading blank lines are skipped instead of
  // giving an empty result.
  std::string_view t = base::trimSpace(safe);
  if (const size_t nl = t.find('\n'); nl != std::string_view::npos) t = t.substr(0, nl);
  return clipSanitized(t, 180);
}

std::string toolResultText(const protocol::Node& node) {
  std::string text = firstText(node.Content, {"result", "output", "error"});
  if (text.empty()) text = compactJSON(node.Content.members(), "data");
  return sanitizeDisplayText(base::trimSpace(text));
}

std::string timelineNodeText(const protocol::Node& node) {
  std::string body = nodeTextFromNode(node);
  const size_t fold = foldOf(node.NodeType);
  // The length is measured on the whole body, but the clip counts its own ending: 1000 letters in
  // a system node leave 897 and "...".
  if (!folded(body, fold)) return body;
  return clipSanitized(body, static_cast<int>(fold)) + "\n... folded · open /activity for the full entry";
}

std::string_view timelineNodeTextView(const protocol::Node& node, std::string& kept) {
  const std::string_view raw = rawNodeText(node, kept);
  // The node's own text may be returned only if it was not assembled in kept, has no fold limit
  // and needs no sanitising. The view then lasts as long as the node's content; otherwise it lasts
  // until kept changes.
  if (raw.data() != kept.data() && foldOf(node.NodeType) == 0 && displayTextIsClean(raw)) return raw;
  kept = timelineNodeText(node);
  return kept;
}

bool timelineNodeBlank(const protocol::Node& node) {
  // Nodes with visible text leave here, before the display text is built.
  if (!blankNodeText(node)) return false;
  // A blank text long enough to be folded still shows its fold line.
  return !folded(nodeTextFromNode(node), foldOf(node.NodeType));
}

}  // namespace ozmira::tui
