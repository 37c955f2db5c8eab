/*
 * Runs the form that adds or edits a provider: text inputs in m.providerForm, with the focused
 * index in m.providerAt. openProviderForm builds seven fields for a new provider or five for an
 * existing one; keys and clicks then move the focus or change values, and saveProviderForm checks
 * them and returns the request command. The first four fields have the same index in both layouts
 * and Enabled is last in both, which the index helpers rely on. Option fields are text inputs too,
 * so their text is parsed whenever it is used.
 */
#include "tui/catalog/provider_form.h"

#include <algorithm>

#include "base/format.h"
#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/kit/json_text.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {
namespace {

constexpr int kProviderInputLimit = 4096;
constexpr int kProviderInputWidth = 64;
constexpr size_t kNewProviderInputs = 7;
constexpr size_t kTypeField = 1;
constexpr size_t kAPIKeyField = 3;
// Valid only while creating: in the five-field form index 4 is Enabled.
constexpr size_t kInitialModelField = 4;
constexpr size_t kVisionField = 5;

widgets::TextInput formInput(std::string_view label, std::string_view value) {
  widgets::TextInput input;
  input.prompt = "";
  input.placeholder = std::string(label);
  // The widget's own grey does not read on the focused field's background.
  input.placeholderStyle = mutedStyle;
  input.charLimit = kProviderInputLimit;
  input.width = kProviderInputWidth;
  input.setValue(value);
  return input;
}

// A negative index counts as 0, since the cast would otherwise turn it into a huge one. The upper
// end is left to the callers.
size_t focusedField(const Model& m) { return static_cast<size_t>(std::max<int64_t>(m.providerAt, 0)); }

bool isProviderTypeField(const Model& m) { return m.providerAt == static_cast<int64_t>(kTypeField); }
bool isProviderVisionField(const Model& m) {
  return m.providerCreating && m.providerForm.size() == kNewProviderInputs &&
         m.providerAt == static_cast<int64_t>(kVisionField);
}
bool isProviderEnabledField(const Model& m) {
  return !m.providerForm.empty() && m.providerAt == static_cast<int64_t>(m.providerForm.size()) - 1;
}

// Does not check the index; callers compare it with the form's size first.
std::string trimmedValue(const Model& m, size_t index) {
  return std::string(base::trimSpace(m.providerForm[index].value()));
}

void blurFocused(Model& m) {
  if (focusedField(m) < m.providerForm.size()) m.providerForm[focusedField(m)].blur();
}

// The form must not be empty, as its size is the count to wrap around; updateProviderForm checks
// that before it calls.
term::Cmd moveProviderFocus(Model& m, int step) {
  blurFocused(m);
  m.providerAt = wrapIndex(static_cast<int>(m.providerAt), step, static_cast<int>(m.providerForm.size()));
  return focusProviderForm(m);
}

// Left and right change an option field; on a text field they move its cursor.
bool changeOption(Model& m, bool forward) {
  if (isProviderTypeField(m)) {
    cycleProviderType(m, forward);
  } else if (isProviderVisionField(m)) {
    toggleProviderVision(m);
  } else if (isProviderEnabledField(m)) {
    toggleProviderEnabled(m);
  } else {
    // Tells the caller that the key was not used, so that it still reaches the text input.
    return false;
  }
  return true;
}

term::Cmd toFocusedInput(Model& m, const term::Msg& msg) {
  if (focusedField(m) >= m.providerForm.size()) return {};
  return m.providerForm[focusedField(m)].update(msg);
}

}  // namespace

// Accepts just these spellings: "yes", "tRUE", an empty text or one with blanks around it give
// nullopt, so callers trim first.
std::optional<bool> parseFormBool(std::string_view text) {
  static constexpr std::string_view yes[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view no[] = {"0", "f", "F", "FALSE", "false", "False"};
  if (std::find(std::begin(yes), std::end(yes), text) != std::end(yes)) return true;
  if (std::find(std::begin(no), std::end(no), text) != std::end(no)) return false;
  return std::nullopt;
}

std::vector<widgets::TextInput> newProviderFormInputs(const std::optional<protocol::Provider>& provider) {
  std::vector<widgets::TextInput> inputs;
  if (!provider) {
    inputs.push_back(formInput("Provider name", ""));
    inputs.push_back(formInput("Provider type", providerTypeOptions[0]));
    inputs.push_back(formInput("API base", kDefaultProviderAPIBase));
    inputs.push_back(formInput("API key", ""));
    inputs.push_back(formInput("Initial model", ""));
    inputs.push_back(formInput("Vision model", "false"));
    inputs.push_back(formInput("Enabled", "true"));
  } else {
    inputs.push_back(formInput("Provider name", provider->Name));
    // A provider without a type text shows the label derived from its protocol.
    inputs.push_back(formInput("Provider type", firstNonEmpty({provider->Type, providerTypeLabel(provider->Protocol)})));
    inputs.push_back(formInput("API base", provider->APIBase));
    // The stored key is not put into the form; the field starts empty and its placeholder says
    // what that means.
    inputs.push_back(formInput("Leave blank to keep the current key", ""));
    inputs.push_back(formInput("Enabled", provider->Enabled ? "true" : "false"));
  }
  inputs[kAPIKeyField].echoMode = widgets::EchoMode::Password;
  (void)inputs.front().focus();
  return inputs;
}

void openProviderForm(Model& m, const std::optional<protocol::Provider>& provider) {
  m.mode = modeProviderForm;
  m.providerAt = 0;
  m.providerCreating = !provider;
  m.providerEditID = provider ? provider->ID : 0;
  m.providerForm = newProviderFormInputs(provider);
}

// Leaves one input focused by blurring the others, and returns the command that focusing it
// produced.
term::Cmd focusProviderForm(Model& m) {
  term::Cmd cmd;
  for (size_t i = 0; i < m.providerForm.size(); ++i) {
    if (i == focusedField(m)) {
      cmd = m.providerForm[i].focus();
    } else {
      m.providerForm[i].blur();
    }
  }
  return cmd;
}

void cycleProviderType(Model& m, bool forward) {
  if (m.providerForm.size() <= kTypeField) return;
  widgets::TextInput& type = m.providerForm[kTypeField];
  const std::string value = base::toLower(base::trimSpace(type.value()));
  const auto found = std::find(providerTypeOptions.begin(), providerTypeOptions.end(), value);
  // Text that is no known option counts as the first one, and the step is taken from there.
  const int index = found == providerTypeOptions.end() ? 0 : static_cast<int>(found - providerTypeOptions.begin());
  type.setValue(providerTypeOptions[static_cast<size_t>(
      wrapIndex(index, forward ? +1 : -1, static_cast<int>(providerTypeOptions.size())))]);
}

void toggleProviderBoolean(Model& m, size_t index) {
  if (index >= m.providerForm.size()) return;
  widgets::TextInput& input = m.providerForm[index];
  // Unreadable text counts as false, so "yes" becomes "true", while " T " is trimmed, read as true
  // and becomes "false".
  const bool on = parseFormBool(base::trimSpace(input.value())).value_or(false);
  input.setValue(on ? "false" : "true");
}

void toggleProviderVision(Model& m) { toggleProviderBoolean(m, kVisionField); }

void toggleProviderEnabled(Model& m) {
  if (!m.providerForm.empty()) toggleProviderBoolean(m, m.providerForm.size() - 1);
}

term::Cmd updateProviderForm(Model& m, const term::Msg& msg) {
  const auto* key = std::any_cast<term::KeyMsg>(&msg);
  // A paste is text even if it looks like a key name, so it goes to the input together with the
  // messages that are not keys.
  if (key == nullptr || key->paste) return toFocusedInput(m, msg);
  const std::string& name = key->name;
  // Handled before the check for an empty form, so that such a form can still be left.
  if (name == "esc") {
    m.mode = modeProvider;
    return {};
  }
  if (m.providerForm.empty()) return {};
  if (name == "tab" || name == "down") return moveProviderFocus(m, +1);
  if (name == "shift+tab" || name == "up") return moveProviderFocus(m, -1);
  if (name == "enter") {
    if (isProviderEnabledField(m)) return saveProviderForm(m);
    return moveProviderFocus(m, +1);
  }
  if ((name == "left" || name == "right") && changeOption(m, name == "right")) return {};
  return toFocusedInput(m, msg);
}

term::Cmd saveProviderForm(Model& m) {
  // Five is the size of the shorter layout, so the fixed indexes read below exist in either one.
  if (m.busy || m.providerForm.size() < 5) return {};
  const std::string name = trimmedValue(m, 0);
  const std::string type = trimmedValue(m, kTypeField);
  const std::string apiBase = trimmedValue(m, 2);
  const std::string apiKey = m.providerForm[kAPIKeyField].value();  // as typed: a key may hold blanks
  const std::optional<bool> enabled = parseFormBool(trimmedValue(m, m.providerForm.size() - 1));
  // Each failed check sets the status and returns before claimBusy, so a rejected form stays open
  // for correction with its text unchanged.
  if (!enabled) {
    m.status = "Enabled must be true or false";
    return {};
  }
  if (name.empty() || apiBase.empty()) {
    m.status = "Provider name and API base are required";
    return {};
  }
  if (m.providerCreating) {
    const std::string initialModel = trimmedValue(m, kInitialModelField);
    if (initialModel.empty()) {
      m.status = "Initial model is required for a new provider";
      return {};
    }
    // A form too short for the vision field ends in the same message as unreadable text, and is
    // not indexed past its end.
    const std::optional<bool> vision =
        m.providerForm.size() > kVisionField ? parseFormBool(trimmedValue(m, kVisionField)) : std::nullopt;
    if (!vision) {
      m.status = "Vision model must be true or false";
      return {};
    }
    claimBusy(m, busyAction::providerAdd);
    m.status = "Creating provider...";
    protocol::ProviderInput params;
    params.Name = name;
    params.Type = type;
    params.APIBase = apiBase;
    params.APIKey = apiKey;
    params.ModelID = initialModel;
    params.SupportsTools = true;
    params.SupportsVision = *vision;
    return addProviderCmd(m.transport, std::move(params));
  }
  claimBusy(m, busyAction::providerUpdate);
  m.status = "Saving provider...";
  return updateProviderCmd(m.transport, {m.providerEditID, name, type, apiBase, apiKey, *enabled});
}

// A roomy field takes 4 rows and 8 more are needed around the fields: seven inputs need a height
// of 36, five need 28. Anything lower puts each field on one row.
bool providerFormCompact(int height, size_t inputs) { return height < 4 * static_cast<int>(inputs) + 8; }

modalRect providerFormModalGeometryFor(int screenWidth, int screenHeight, size_t inputs) {
  modalRect rect = modalGeometryFor(screenWidth, screenHeight);
  if (!providerFormCompact(rect.height, inputs)) return rect;
  // Five and seven inputs both come to 18 rows, or to less where the rectangle is lower. The
  // height never grows here, so the mouse handler, which repeats the compact test on the result,
  // picks the same layout.
  rect.height = std::min(std::max(static_cast<int>(inputs) + 11, 18), rect.height);
  rect.top = std::max((screenHeight - rect.height) / 2, 0);
  return rect;
}

term::Cmd handleProviderFormMouse(Model& m, const modalRect& rect, int row, const term::MouseMsg& mouse) {
  if (m.providerForm.empty()) return {};
  const int rowsPerField = providerFormCompact(rect.height, m.providerForm.size()) ? 1 : 4;
  const int field = row / rowsPerField;
  // Row 9 is field 2 at 4 rows per field. The sign is tested on the row because -1 / 4 is 0 and
  // would hit the first field.
  if (row >= 0 && field < static_cast<int>(m.providerForm.size())) {
    blurFocused(m);
    m.providerAt = field;
    (void)focusProviderForm(m);  // the next tick or key draws the cursor
    if (isProviderTypeField(m)) {
      // On the type field only a click right of the middle changes the value; elsewhere it just
      // takes the focus.
      if (mouse.x > rect.left + rect.width / 2) cycleProviderType(m, true);
    } else if (isProviderVisionField(m)) {
      toggleProviderVision(m);
    } else if (isProviderEnabledField(m)) {
      toggleProviderEnabled(m);
    }
    return {};
  }
  // Reached only for rows outside the fields. In a compact form of 18 rows with seven fields, rows
  // 7 to 9 do nothing and row 10 onwards saves.
  if (row >= rect.height - 8) return saveProviderForm(m);
  return {};
}

}  // namespace ozmira::tui
