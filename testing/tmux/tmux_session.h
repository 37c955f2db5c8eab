#pragma once

// A terminal program under test in a detached tmux session of fixed size.
// Each session has a tmux server of its own on a socket in a fresh
// temporary folder, which is also the program's HOME, TMPDIR and working
// folder; destroying the session kills the server and removes the folder.
//
//   auto session = Session::start({.command = {program}, .width = 100, .height = 30});
//   (*session)->sendKeys({"C-c"});
//   auto screen = (*session)->waitForText("Ready");
//
// The pane stays after its program ends, so its last screen and exit status
// can be read.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace ozmira::testtmux {

using namespace std::chrono_literals;

struct SessionOptions {
  std::vector<std::string> command;  // run without a shell
  int width = 80;
  int height = 24;
  std::vector<std::string> env;  // "NAME=value" entries for the program, PATH too
  // More lines of the server's configuration, after the fixed ones:
  // "set -g window-style bg=#ffffff".
  std::vector<std::string> settings{};
};

class Session {
 public:
  static base::Result<std::unique_ptr<Session>> start(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session's temporary folder: HOME, TMPDIR and working folder.
  const std::string& dir() const { return dir_; }

  // Keys by tmux's names: "Enter", "Escape", "C-c", "M-Up", "C-Home", "a".
  base::Result<> sendKeys(const std::vector<std::string>& keys);
  // Text typed character by character.
  base::Result<> sendText(std::string_view text);
  // Bytes written as they are (a mouse report, for example).
  base::Result<> sendBytes(std::string_view bytes);
  // Text pasted: inside bracketed-paste markers when the program asked for
  // them, line feeds kept as they are.
  base::Result<> paste(std::string_view text);

  // The visible screen, one line per row; with escapes, colours and
  // attributes as escape sequences.
  base::Result<std::string> capture(bool escapes = false);

  // Polls the screen until done(screen) holds; the screen that satisfied
  // it, or an error with the last screen seen when timeout passed first.
  base::Result<std::string> waitFor(const std::function<bool(const std::string&)>& done,
                                    std::chrono::milliseconds timeout = 20s, bool escapes = false);
  base::Result<std::string> waitForText(std::string_view needle, std::chrono::milliseconds timeout = 20s);

  base::Result<> resize(int width, int height);
  // Closes the pane as a closed terminal window does: its program is hung
  // up on, and the pane is gone.
  base::Result<> closePane();

  // A tmux format for the pane: "#{pane_pid}", "#{alternate_on}", "#{cursor_flag}", ...
  base::Result<std::string> format(std::string_view format);
  base::Result<pid_t> panePid();
  // The start of each paste buffer's text, newest first: a program's
  // clipboard write (OSC 52) makes one.
  base::Result<std::vector<std::string>> pasteBuffers();
  // There is no wait for the program's exit status: this tmux can miss a
  // pane's end and leave its program unreaped, so a test has the program's
  // shell print the status instead.

 private:
  Session(std::string dir, std::string socket) : dir_(std::move(dir)), socket_(std::move(socket)) {}
  base::Result<std::string> tmux(std::vector<std::string> args, std::string_view input = {});

  std::string dir_;
  std::string socket_;
  // A PATH the program is given: tmux hands a new pane the PATH of the
  // command that makes the session, whatever -e says.
  std::string path_;
};

// The pids of pid's children, for finding the program under a wrapper.
std::vector<pid_t> childrenOf(pid_t pid);

}  // namespace ozmira::testtmux
