#pragma once

// The runtime form: a direct profile (name, API base, API token, socket
// path) or an SSH one (name, host, user, SSH port, remote API port, local
// port, API token, socket path). Its last field's Enter saves the profile
// and uses it at once. Tokens are masked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "client/runtime_store.h"
#include "term/cmd.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"
#include "widgets/textinput.h"

namespace ozmira::tui {

// A fresh form of the kind ("ssh", anything else is "direct").
void openRuntimeForm(Model& m, std::string_view kind);
std::vector<widgets::TextInput> newRuntimeFormInputs(std::string_view kind);

// Keys and the messages passed on in the form's mode.
term::Cmd updateRuntimeForm(Model& m, const term::Msg& msg);
term::Cmd focusRuntimeForm(Model& m);

// Checks the fields and saves the profile (and uses it with `use`); a
// failed check says why and keeps the form. Nothing while busy.
term::Cmd saveRuntimeForm(Model& m, bool use);

// The profile the fields describe, or why they do not.
base::Result<client::Runtime> runtimeFromForm(std::string_view kind, const std::vector<widgets::TextInput>& inputs);

// A port from 0 to 65535; the default for a blank text.
base::Result<int64_t> parseOptionalPort(std::string_view text, int64_t fallback);

// The runtime panel's columns, as tall as the fields need, within the screen.
modalRect runtimeFormModalGeometryFor(int screenWidth, int screenHeight, size_t inputs);

// The form; the runtime panel when it has no inputs.
std::string runtimeFormView(const Model& m);

}  // namespace ozmira::tui
