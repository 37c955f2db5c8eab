#pragma once

// The status line's text inside the open panel. Full-screen panels cover
// the status line, so what a panel's own key or click sets there, and what
// the answers to the actions they started set, is drawn on the panel's
// subtitle row as well: progress texts, successes, refusals and failures
// alike. It stays until the panel handles its next key, or an answer to
// one of its actions sets another text, and only while the status line
// still holds it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tui/state/model.h"

namespace ozmira::tui {

// The state a message found: the panel open and the status line.
struct statusMark {
  tui::mode panel = modeMain;
  uint64_t sets = 0;
  std::string text;
};

statusMark markStatus(const Model& m);

// The status line's text shown in the open panel from now on.
void showStatusInPanel(Model& m);

// After a key or a click. Handled by an open panel, it replaces what the
// panel showed with the status it set, or with nothing; when it started a
// command, the panel it leaves open awaits the answers. Keys of the main
// screen leave the panels alone.
void followPanelInput(Model& m, const statusMark& before, bool startedCommand);

// After the answer to an action of one of `panels`: when it found one of
// them open and awaiting answers, the status it set shows in the panel open
// now (a form's answer may return to the form's panel).
void followPanelAnswer(Model& m, const statusMark& before, std::span<const tui::mode> panels);

// An action started as its panel opened ("/apps install <path>" typed on
// the main screen): the status it set shows in that panel, which awaits
// the answers as if one of its own keys had started it.
void awaitOpenedPanelAnswers(Model& m);

// The text the open panel shows; empty for none.
std::string_view openPanelNotice(const Model& m);

// Forgets what belonged to a panel that is no longer the open one, so
// opening it again starts clean.
void forgetClosedPanelNotice(Model& m);

}  // namespace ozmira::tui
