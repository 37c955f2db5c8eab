#include "tui/modal_view.h"

#include "tui/help_panel.h"
#include "tui/model.h"

namespace ozmira::tui {

std::string modalView(const Model& m) {
  switch (m.mode) {
    case modeHelp:
    default:
      return helpModalView(m);
  }
}

}  // namespace ozmira::tui
