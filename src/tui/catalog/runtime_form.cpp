/*
 * Runs the form that adds a runtime profile, from opening it through key handling to saving and
 * drawing. The model holds the form as a kind, a vector of inputs and the index of the focused
 * one, and openRuntimeForm sets all three together. An input's position alone says what it means,
 * so the field tables and runtimeFromForm must agree on the order. Saving turns the inputs into a
 * profile, or into an error that is reported while the form stays as it is.
 */
#include "tui/catalog/runtime_form.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/format.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/runtime_store_use.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

constexpr int kRuntimeInputLimit = 4096;
constexpr int kRuntimeInputWidth = 64;

// The label is stored as the input's placeholder and drawn again as its heading. The value is real
// starting text, which is saved unless it is edited.
struct fieldSpec {
  const char* label;
  const char* value;
};

const fieldSpec kDirectFields[] = {
    {"Name", ""}, {"API base", "http://127.0.0.1:8000"}, {"API token", ""}, {"Socket path", ""}};
// Read back by index 0 to 7 in runtimeFromForm; a field moved or inserted here has to be moved
// there too.
const fieldSpec kSSHFields[] = {{"Name", ""},         {"SSH host", ""},   {"SSH user", ""},  {"SSH port", "22"},
                                {"Remote API port", "8000"}, {"Local port", ""}, {"API token", ""}, {"Socket path", ""}};

bool isSSH(std::string_view kind) { return base::toLower(base::trimSpace(kind)) == "ssh"; }

// The index must be within the vector; runtimeFromForm checks for eight or four inputs before its
// first call.
std::string trimmedField(const std::vector<widgets::TextInput>& inputs, size_t index) {
  return std::string(base::trimSpace(inputs[index].value()));
}

// Blurs the field being left, then lets focusRuntimeForm focus the new one and passes on the
// command that returns.
term::Cmd moveRuntimeFocus(Model& m, int step) {
  const auto at = static_cast<size_t>(std::max<int64_t>(m.runtimeFormAt, 0));
  if (at < m.runtimeForm.size()) m.runtimeForm[at].blur();
  m.runtimeFormAt = wrapIndex(static_cast<int>(m.runtimeFormAt), step, static_cast<int>(m.runtimeForm.size()));
  return focusRuntimeForm(m);
}

}  // namespace

std::vector<widgets::TextInput> newRuntimeFormInputs(std::string_view kind) {
  std::vector<widgets::TextInput> inputs;
  auto add = [&](const fieldSpec& spec) {
    widgets::TextInput input;
    input.prompt = "";
    input.placeholder = spec.label;
    input.charLimit = kRuntimeInputLimit;
    input.width = kRuntimeInputWidth;
    input.setValue(spec.value);
    // Masking depends on the label: "API token" contains "token", so its input hides the text. A
    // secret field under another label would be shown as typed.
    if (base::toLower(spec.label).find("token") != std::string::npos) input.echoMode = widgets::EchoMode::Password;
    inputs.push_back(std::move(input));
  };
  if (isSSH(kind)) {
    for (const fieldSpec& spec : kSSHFields) add(spec);
  } else {
    for (const fieldSpec& spec : kDirectFields) add(spec);
  }
  (void)inputs.front().focus();
  return inputs;
}

void openRuntimeForm(Model& m, std::string_view kind) {
  m.mode = modeRuntimeForm;
  // Reduced to exactly "ssh" or "direct", because the key handler and the view compare the stored
  // kind without trimming or lower-casing it.
  m.runtimeFormKind = isSSH(kind) ? "ssh" : "direct";
  m.runtimeFormAt = 0;
  m.runtimeForm = newRuntimeFormInputs(m.runtimeFormKind);
}

// Leaves at most one input focused. With an index outside the form all of them are blurred and the
// command is empty.
term::Cmd focusRuntimeForm(Model& m) {
  term::Cmd cmd;
  for (size_t i = 0; i < m.runtimeForm.size(); ++i) {
    if (static_cast<int64_t>(i) == m.runtimeFormAt) {
      cmd = m.runtimeForm[i].focus();
    } else {
      m.runtimeForm[i].blur();
    }
  }
  return cmd;
}

term::Cmd updateRuntimeForm(Model& m, const term::Msg& msg) {
  if (m.runtimeForm.empty()) openRuntimeForm(m, m.runtimeFormKind.empty() ? "direct" : m.runtimeFormKind);
  const auto* key = std::any_cast<term::KeyMsg>(&msg);
  // A paste skips the key names and goes straight to the focused input, so it cannot move the
  // focus, save or close the form.
  if (key != nullptr && !key->paste) {
    const std::string& name = key->name;
    if (name == "esc") {
      m.mode = modeRuntime;
      m.runtimeForm.clear();
      m.runtimeFormKind.clear();
      m.runtimeFormAt = 0;
      return {};
    }
    if (name == "tab" || name == "down") return moveRuntimeFocus(m, +1);
    if (name == "shift+tab" || name == "up") return moveRuntimeFocus(m, -1);
    if (name == "enter") {
      // In the direct form, enter at index 0 to 2 moves on, and at index 3 it saves and asks for
      // the new profile to be used.
      if (m.runtimeFormAt == static_cast<int64_t>(m.runtimeForm.size()) - 1) return saveRuntimeForm(m, true);
      return moveRuntimeFocus(m, +1);
    }
    if (name == "ctrl+s") {
      // Switching builds a new set of inputs: typed text is dropped and the focus returns to the
      // first field.
      openRuntimeForm(m, m.runtimeFormKind == "ssh" ? "direct" : "ssh");
      return {};
    }
  }
  // Raised to zero before the cast, since a negative index would become a huge unsigned number.
  const auto at = static_cast<size_t>(std::max<int64_t>(m.runtimeFormAt, 0));
  if (at >= m.runtimeForm.size()) return {};
  return m.runtimeForm[at].update(msg);
}

term::Cmd saveRuntimeForm(Model& m, bool use) {
  if (m.busy || m.runtimeForm.empty()) return {};
  auto runtime = runtimeFromForm(m.runtimeFormKind, m.runtimeForm);
  if (!runtime) {
    reportFailure(m, runtime.error().message(), {modeRuntimeForm});
    return {};
  }
  return saveRuntimeEntry(m, *runtime, use);
}

// Blank text returns the fallback as given, without a range check. Otherwise the whole trimmed
// text must be one decimal number from 0 to 65535.
base::Result<int64_t> parseOptionalPort(std::string_view text, int64_t fallback) {
  const std::string_view value = base::trimSpace(text);
  if (value.empty()) return fallback;
  // std::from_chars does not accept a leading plus, so it is taken off first and "+22" reads as
  // 22.
  const std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
  int64_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // A number too large for int64_t is still a number, so it gets the range message rather than
  // "invalid port".
  if (error == std::errc::result_out_of_range) return base::fail("must be 0-65535");
  // The end check rejects trailing text: "80a" stops after 80 and fails. "-1" passes here and is
  // caught by the range check.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return base::fail("invalid port " + base::quote(value) + ": not a decimal integer");
  }
  if (port < 0 || port > 65535) return base::fail("must be 0-65535");
  return port;
}

base::Result<client::Runtime> runtimeFromForm(std::string_view kind, const std::vector<widgets::TextInput>& inputs) {
  client::Runtime runtime;
  if (isSSH(kind)) {
    if (inputs.size() < 8) return base::fail("incomplete SSH runtime form");
    runtime.Name = trimmedField(inputs, 0);
    runtime.SSHHost = trimmedField(inputs, 1);
    if (runtime.Name.empty() || runtime.SSHHost.empty()) return base::fail("name and SSH host are required");
    auto sshPort = parseOptionalPort(trimmedField(inputs, 3), 22);
    if (!sshPort) return base::fail("SSH port: " + sshPort.error().message());
    auto remotePort = parseOptionalPort(trimmedField(inputs, 4), 8000);
    if (!remotePort) return base::fail("remote API port: " + remotePort.error().message());
    auto localPort = parseOptionalPort(trimmedField(inputs, 5), 0);
    if (!localPort) return base::fail("local port: " + localPort.error().message());
    runtime.SSHUser = trimmedField(inputs, 2);
    runtime.SSHPort = *sshPort;
    runtime.RemoteAPIPort = *remotePort;
    runtime.LocalPort = *localPort;
    runtime.APIToken = trimmedField(inputs, 6);
    runtime.SocketPath = trimmedField(inputs, 7);
    // Derived once the ports are set, as the address is built from them; a blank local port has
    // become 0 by then.
    runtime.APIBase = runtime.TunnelAPIBase();
    return runtime;
  }
  if (inputs.size() < 4) return base::fail("incomplete runtime form");
  runtime.Name = trimmedField(inputs, 0);
  runtime.APIBase = trimmedField(inputs, 1);
  if (runtime.Name.empty() || runtime.APIBase.empty()) return base::fail("name and API base are required");
  runtime.APIToken = trimmedField(inputs, 2);
  runtime.SocketPath = trimmedField(inputs, 3);
  return runtime;
}

// On 50 rows the direct form gets 4 * 4 + 8 = 24 rows and the SSH form 40. On 30 rows the SSH form
// is held to 28, with its top at 1.
modalRect runtimeFormModalGeometryFor(int screenWidth, int screenHeight, size_t inputs) {
  const modalRect panel = runtimeModalGeometryFor(screenWidth, screenHeight);
  // Four body lines a field and the frame's eight: the frame holds every
  // field without growing, and never more than the screen.
  const int height = std::min(std::max(4 * static_cast<int>(inputs) + 8, 16), std::max(screenHeight - 2, 16));
  return {panel.left, std::max((screenHeight - height) / 2, 0), panel.width, height};
}

std::string runtimeFormView(const Model& m) {
  if (m.runtimeForm.empty()) return runtimeModalView(m);
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = runtimeFormModalGeometryFor(width, height, m.runtimeForm.size());
  const bool ssh = m.runtimeFormKind == "ssh";
  // A screen too short for every field shows a window of them around the
  // focused one; tab and the arrows reach the rest.
  const int fields = std::max((rect.height - 8) / 4, 1);
  // A height of 28 leaves (28 - 8) / 4 = 5 of the eight SSH fields visible.
  const listWindow window =
      visibleWindow(static_cast<int>(m.runtimeFormAt), static_cast<int>(m.runtimeForm.size()), fields);
  std::vector<std::string> lines;
  for (auto i = static_cast<size_t>(window.start); i < static_cast<size_t>(window.end); ++i) {
    const bool focused = static_cast<int64_t>(i) == m.runtimeFormAt;
    const text::Style labelStyle = focused ? text::Style().bold(true).foreground(colorAccent) : dimStyle;
    const text::Style box = text::Style()
                                .width(rect.width - 8)
                                .maxWidth(rect.width - 6)
                                .padding(0, 1)
                                .border(text::Border::rounded())
                                .borderForeground(focused ? colorAccent : colorBorder);
    // Works on a copy, because the drawing width depends on the screen and the model is const
    // here.
    widgets::TextInput input = m.runtimeForm[i];
    input.width = std::max(rect.width - 12, 12);
    lines.push_back(labelStyle.render(m.runtimeForm[i].placeholder));
    // The box is rect.width - 8 wide with one column of padding on each side, which leaves
    // rect.width - 10 for the text; anything longer could wrap and add a line.
    const std::string drawn = box.render(text::truncate(input.view(), rect.width - 10));
    // One heading and three box lines make the four lines a field that the height calculation
    // counts on.
    for (std::string_view line : text::splitLines(drawn)) lines.emplace_back(line);
  }
  return renderModal(width, height, rect, ssh ? "Add SSH Runtime" : "Add Runtime",
                     ssh ? "Auto ssh -L tunnel to a remote Ozmira" : "Direct HTTP(S) Ozmira API",
                     text::joinLines(lines), "tab next   enter continue/save   ctrl+s switch direct/ssh   esc back");
}

}  // namespace ozmira::tui
