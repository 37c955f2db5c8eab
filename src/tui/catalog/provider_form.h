#pragma once

// The provider form: a new provider with its first model (seven inputs:
// name, type, API base, API key, initial model, vision model, enabled), or
// an existing provider's settings (five: name, type, API base, API key,
// enabled). The type, vision and enabled inputs are option fields that
// left and right change. The API key is masked and never put back on
// screen: editing starts it empty, and an empty key keeps the stored one.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "term/cmd.h"
#include "term/key.h"
#include "term/mouse.h"
#include "term/msg.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"
#include "widgets/textinput.h"

namespace ozmira::tui {

// The type labels the type field cycles through, in order.
inline constexpr std::array<std::string_view, 3> providerTypeOptions = {"openai compatible", "openai response",
                                                                        "anthropic message"};

// The API base a new provider starts with: the first type's public endpoint.
inline constexpr std::string_view kDefaultProviderAPIBase = "https://api.openai.com/v1";

// Opens the form (mode 4) for the provider, or for a new one without,
// focused on its first input.
void openProviderForm(Model& m, const std::optional<protocol::Provider>& provider);

// The inputs, freshly built, for the provider or a new one.
std::vector<widgets::TextInput> newProviderFormInputs(const std::optional<protocol::Provider>& provider);

// Every key of the form, and the messages the shell passes on in its mode
// (the cursor's blinks): moving between inputs, changing option fields,
// editing, saving with enter on the last input, and esc back to the
// provider panel.
term::Cmd updateProviderForm(Model& m, const term::Msg& msg);

// Focus on the input at providerAt, every other one blurred.
term::Cmd focusProviderForm(Model& m);

// The type field one option on (or back); a value not in the options
// counts as the first.
void cycleProviderType(Model& m, bool forward);

// The true/false input at index flipped; an unreadable value becomes true.
void toggleProviderBoolean(Model& m, size_t index);
void toggleProviderVision(Model& m);
void toggleProviderEnabled(Model& m);

// The checks, then "provider.add" or "provider.update" with busy set; a
// failed check says why in the status line and sends nothing. Nothing at
// all while busy.
term::Cmd saveProviderForm(Model& m);

// Whether a form panel `height` rows high draws one row per input.
bool providerFormCompact(int height, size_t inputs);

// The default rectangle, lowered for the compact layout.
modalRect providerFormModalGeometryFor(int screenWidth, int screenHeight, size_t inputs);

// A left press at body row `row` of the form drawn in `rect`: the input
// there takes the focus (an option field also changes: the type only from
// the panel's right half); the bottom rows save.
term::Cmd handleProviderFormMouse(Model& m, const modalRect& rect, int row, const term::MouseMsg& mouse);

// The whole screen with the form.
std::string providerFormView(const Model& m);

// "true"/"false" and the other spellings of a boolean; none when unreadable.
std::optional<bool> parseFormBool(std::string_view text);

}  // namespace ozmira::tui
