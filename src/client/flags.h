#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

// A small command-line flag parser.
//
// Flags take one or two dashes. A text flag takes its value after "=" or as
// the next argument; a yes/no flag is true as the bare name or takes a truth
// value after "=". Parsing stops at the first argument that is not a flag,
// and after "--"; what is left over is ignored. "-h" and "-help" ask for the
// usage. The parser prints nothing itself: a failure carries the text a
// command line tool shows for it, so the caller decides where it goes.
namespace ozmira::client {

struct FlagError {
  // "flag provided but not defined: -x", or "flag: help requested".
  std::string message;
  // What goes to the user before the caller's own report: the message line
  // and the usage, or the usage alone for a help request.
  std::string output;
};

class FlagSet {
 public:
  explicit FlagSet(std::string name) : name_(std::move(name)) {}

  // Declares a text flag writing into *target; the value *target holds now is
  // the default the usage shows. A secret flag never shows its default.
  enum class Default { Shown, Secret };
  void text(std::string name, std::string* target, std::string usage, Default shown = Default::Shown);
  // Declares a yes/no flag writing into *target, with *target as its default.
  void yesNo(std::string name, bool* target, std::string usage);

  // Parses args (the command line after the program name), setting targets
  // as flags are met.
  std::expected<void, FlagError> parse(std::span<const std::string> args);

  // "Usage of <name>:" and every flag in alphabetical order of name.
  std::string usage() const;

 private:
  struct Flag {
    std::string name;
    std::string usage;
    std::string* text = nullptr;  // set for text flags
    bool* yesNo = nullptr;        // set for yes/no flags
    std::string defaultText;      // the default as the usage writes it; empty for none
  };

  const Flag* find(std::string_view name) const;
  std::unexpected<FlagError> failure(std::string message) const;

  std::string name_;
  std::vector<Flag> flags_;
};

}  // namespace ozmira::client
