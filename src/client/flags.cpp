/*
 * Parses command-line flags into variables owned by the caller. text and yesNo register a name
 * with a pointer to its target, and parse then walks the arguments and writes through those
 * pointers, so the targets must outlive the parsing. Errors carry a short message and the full
 * output to print, which includes the usage text. Values written before a failing argument stay
 * written.
 */
#include "client/flags.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "base/format.h"

namespace ozmira::client {

namespace {

constexpr std::string_view kHelpRequested = "flag: help requested";

// The truth values a yes/no flag accepts after "=".
std::optional<bool> parseTruth(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

}  // namespace

void FlagSet::text(std::string name, std::string* target, std::string usage, Default shown) {
  // The default is copied at registration, so usage still shows it after parse has overwritten the
  // target.
  std::string defaultText = shown == Default::Shown ? *target : std::string();
  flags_.push_back({std::move(name), std::move(usage), target, nullptr, std::move(defaultText)});
}

void FlagSet::yesNo(std::string name, bool* target, std::string usage) {
  flags_.push_back({std::move(name), std::move(usage), nullptr, target, *target ? "true" : ""});
}

const FlagSet::Flag* FlagSet::find(std::string_view name) const {
  for (const Flag& flag : flags_) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

// The output is put together first because the message is moved away in the next statement.
std::unexpected<FlagError> FlagSet::failure(std::string message) const {
  std::string output = message + "\n" + usage();
  return std::unexpected(FlagError{std::move(message), std::move(output)});
}

std::expected<void, FlagError> FlagSet::parse(std::span<const std::string> args) {
  size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next];
    // The first argument that is no flag, such as "file" or a lone "-", ends parsing with success.
    if (arg.size() < 2 || arg[0] != '-') return {};
    size_t dashes = arg[1] == '-' ? 2 : 1;
    // Tested before the name is cut out: "--" would leave an empty name and fail as bad syntax.
    if (arg == "--") return {};
    std::string_view name = std::string_view(arg).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return failure("bad flag syntax: " + arg);
    ++next;

    std::optional<std::string_view> value;
    // A name never begins with "=", so the search starts after its first byte.
    if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }

    const Flag* flag = find(name);
    if (!flag) {
      // Reached only when no flag is registered under these names, so a program can define its own
      // -h.
      if (name == "h" || name == "help") {
        std::string message(kHelpRequested);
        return std::unexpected(FlagError{std::move(message), usage()});
      }
      return failure(fmt::format("flag provided but not defined: -{}", name));
    }

    if (flag->yesNo) {
      // A yes/no flag never takes the following argument: in "-v false" it becomes true, and
      // "false" then ends parsing.
      if (!value) {
        *flag->yesNo = true;
        continue;
      }
      auto truth = parseTruth(*value);
      if (!truth) {
        return failure(fmt::format("invalid boolean value {} for -{}: parse error", base::quote(*value), name));
      }
      *flag->yesNo = *truth;
      continue;
    }

    // The next argument is taken even if it begins with a dash. "-name=" already has a value, the
    // empty one, and takes nothing more.
    if (!value && next < args.size()) value = args[next++];
    if (!value) return failure(fmt::format("flag needs an argument: -{}", name));
    *flag->text = std::string(*value);
  }
  return {};
}

std::string FlagSet::usage() const {
  // Sorting pointers leaves flags_ in registration order.
  std::vector<const Flag*> sorted;
  for (const Flag& flag : flags_) sorted.push_back(&flag);
  std::sort(sorted.begin(), sorted.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });

  std::string out = fmt::format("Usage of {}:\n", name_);
  for (const Flag* flag : sorted) {
    out += fmt::format("  -{}{}\n", flag->name, flag->text ? " string" : "");
    out += fmt::format("    \t{}", flag->usage);
    if (!flag->defaultText.empty()) out += fmt::format(" (default {})", base::quote(flag->defaultText));
    out += '\n';
  }
  return out;
}

}  // namespace ozmira::client
