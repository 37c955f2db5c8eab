#pragma once

// The program loop. A model's Init runs once; then every message (keys,
// mouse, window sizes, the messages of finished commands) goes to Update,
// one at a time on the thread that called Run; after updates the loop asks
// View for the whole screen and redraws what changed, at most 60 times a
// second. Commands run on worker threads and never hold up the loop or its
// end: Run returns as soon as the program ends, whatever still runs.
//
// Run ends:
//   - successfully on the Quit command, on SIGTERM and on SIGHUP;
//   - with kInterruptedError on SIGINT;
//   - with kPanicError when Init, Update, View or a command throws.
// The terminal is restored in every case, and also on a crash.

#include <chrono>
#include <string>
#include <string_view>
#include <unistd.h>

#include "base/error.h"
#include "term/cmd.h"
#include "term/msg.h"
#include "text/screen_colors.h"

namespace ozmira::term {

inline constexpr std::string_view kInterruptedError = "program was killed: program was interrupted";
inline constexpr std::string_view kPanicError = "program was killed: program experienced a panic";

class Model {
 public:
  virtual ~Model() = default;
  virtual Cmd Init() = 0;
  virtual Cmd Update(Msg msg) = 0;
  virtual std::string View() const = 0;
};

struct ProgramOptions {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  // How long a sequence cut off at the end of a read waits for the rest of
  // its bytes, split on their way, before it is resolved as keys. A lone
  // ESC is the Esc key then, or as soon as a key typed after it arrives.
  std::chrono::milliseconds escapeTimeout{50};
  // The colours the views are drawn on. The program asks the terminal for
  // its background at start (see background.h) and fits every frame to the
  // answer (see text::ScreenColors): where the background is light, this
  // ground is painted behind every cell. Unset: nothing is painted.
  text::Ground ground{};
  // How long the first frame waits for the terminal's background; an
  // answer without it ends the wait at once, and one that comes later
  // still counts.
  std::chrono::milliseconds backgroundTimeout{100};
};

class Program {
 public:
  explicit Program(Model& model, ProgramOptions options = {}) : model_(model), options_(options) {}

  // Only one program runs at a time in a process.
  base::Result<> Run();

 private:
  Model& model_;
  ProgramOptions options_;
};

}  // namespace ozmira::term
