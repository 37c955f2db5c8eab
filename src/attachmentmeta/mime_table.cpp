/*
 * Fills one map from lower-case extension, dot included, to media type. Adding never overwrites,
 * so the first source to name an extension keeps it, and the order of the steps in load is the
 * whole precedence rule. Weights matter within the glob file alone, and that contest is settled in
 * a separate map before its winners reach the shared one. Lookups return views into the map, which
 * stay valid no longer than the table itself.
 */
#include "attachmentmeta/mime_table.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "base/format.h"

namespace ozmira::attachmentmeta {

namespace {

// Keys need the dot and lower case, because lookup compares them exactly.
constexpr std::pair<std::string_view, std::string_view> kBuiltIn[] = {
    {".txt", "text/plain"},
    {".md", "text/markdown"},
    {".csv", "text/csv"},
    {".tsv", "text/tab-separated-values"},
    {".html", "text/html"},
    {".htm", "text/html"},
    {".css", "text/css"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".cjs", "text/javascript"},
    // Some system tables call ".ts" an MPEG transport stream; here it is source code.
    {".ts", "text/x-typescript"},
    {".json", "application/json"},
    {".xml", "application/xml"},
    {".yaml", "application/yaml"},
    {".yml", "application/yaml"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".bmp", "image/bmp"},
    {".svg", "image/svg+xml"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
    {".zip", "application/zip"},
    {".gz", "application/gzip"},
    {".tar", "application/x-tar"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
};

// Keeps empty fields, so n separators give n + 1 fields: "50::*.a" becomes "50", "" and "*.a". The
// fields are views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// Compares whole fields, so "csx" does not count as "cs".
bool hasFlag(std::string_view flags, std::string_view flag) {
  for (std::string_view each : split(flags, ',')) {
    if (each == flag) return true;
  }
  return false;
}

// Lines "weight:type:glob[:flags]". Only globs "*.ext" with a single plain
// extension can answer an extension lookup; the heaviest entry of each
// extension wins, the first of equal weights. A case-sensitive glob with
// capitals ("*.C") never matches a lower-cased extension and is skipped.
void addGlobs2(std::istream& in, MimeTable::Types& types) {
  std::unordered_map<std::string, std::pair<int, std::string>, TextHash, std::equal_to<>> best;
  std::vector<std::string> order;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields = split(line, ':');
    if (fields.size() < 3) continue;
    int weight = 0;
    auto [end, ec] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), weight);
    // from_chars stops quietly at the first character that is not a digit, so the check on end is
    // what refuses "50x"; a number too large for int is refused through ec.
    if (ec != std::errc() || end != fields[0].data() + fields[0].size()) continue;
    std::string_view type = fields[1];
    std::string_view glob = fields[2];
    if (type.empty() || !glob.starts_with("*.")) continue;
    std::string_view extension = glob.substr(1);
    // The dot is still in front: "*." leaves "." and is too short, while "*.tar.xyz" leaves
    // ".tar.xyz" and is refused for its second dot.
    if (extension.size() < 2 || extension.find_first_of("*?[.", 1) != std::string_view::npos) continue;
    std::string key = base::toLowerASCII(extension);
    // With the flag, "*.C" becomes ".c", differs from the glob and is skipped; "*.c" is unchanged
    // and stays.
    if (fields.size() > 3 && hasFlag(fields[3], "cs") && key != extension) continue;
    auto found = best.find(key);
    if (found == best.end()) {
      order.push_back(key);
      best.emplace(std::move(key), std::pair(weight, std::string(type)));
    } else if (weight > found->second.first) {
      // Weight 80 after 50 replaces the type; a second 50 does not.
      found->second = {weight, std::string(type)};
    }
  }
  for (const std::string& key : order) types.try_emplace(key, std::move(best[key].second));
}

// Lines "type ext ext ...", extensions without their dot; the first line
// naming an extension wins.
void addMimeTypes(std::istream& in, MimeTable::Types& types) {
  std::string line;
  while (std::getline(in, line)) {
    // Without a "#", find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string type, extension;
    if (!(words >> type)) continue;
    while (words >> extension) types.try_emplace("." + base::toLowerASCII(extension), type);
  }
}

}  // namespace

MimeTable MimeTable::load(const std::string& globs2Path, const std::string& mimeTypesPath) {
  MimeTable table;
  for (const auto& [extension, type] : kBuiltIn) table.types_.emplace(extension, type);
  // A file that does not open is skipped. A directory adds nothing either, since reading a line
  // from it fails.
  if (std::ifstream globs2(globs2Path); globs2) addGlobs2(globs2, table.types_);
  if (std::ifstream mimeTypes(mimeTypesPath); mimeTypes) addMimeTypes(mimeTypes, table.types_);
  return table;
}

const MimeTable& MimeTable::system() {
  // A local static is initialised once, even when several threads make the first call together.
  static const MimeTable table = load(std::string(kSystemGlobs2), std::string(kSystemMimeTypes));
  return table;
}

std::string_view MimeTable::lookup(std::string_view extension) const {
  auto found = types_.find(extension);
  // An unknown extension gives an empty view, not an error.
  return found == types_.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace ozmira::attachmentmeta
