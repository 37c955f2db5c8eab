#pragma once

// The example program's model: it shows the last key, paste, mouse event
// and window size it was given, with a text input to type into. Ctrl+C
// quits; Ctrl+X throws inside Update, Ctrl+\ aborts, Ctrl+O overflows the
// stack in Update and Ctrl+G in a command, to show how the program loop ends
// in those cases.

#include <string>

#include "term/program.h"
#include "widgets/textinput.h"

namespace ozmira::termexample {

class ExampleModel : public term::Model {
 public:
  ExampleModel();
  term::Cmd Init() override;
  term::Cmd Update(term::Msg msg) override;
  std::string View() const override;

 private:
  int width_ = 0;
  int height_ = 0;
  int keys_ = 0;
  std::string lastKey_ = "none";
  std::string lastPaste_ = "none";
  std::string lastMouse_ = "none";
  widgets::TextInput input_;
};

}  // namespace ozmira::termexample
