/*
 * Checks the runtime form at three levels: the port parser alone, a profile built from field
 * texts, and the form driven by keys on a model. The first two are table tests without a model
 * that compare error messages in full, so a reworded message fails here. The key tests read the
 * outcome from the model's mode, status and fields.
 */
#include "tui/catalog/runtime_form.h"

#include <gtest/gtest.h>

#include "tui/catalog/runtime_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

// Sets fields in order from the first. A shorter list leaves later fields as the fresh form filled
// them, such as 22 and 8000 for the SSH ports; surplus values are dropped.
std::vector<widgets::TextInput> filled(std::string_view kind, const std::vector<std::string>& values) {
  auto inputs = newRuntimeFormInputs(kind);
  for (size_t i = 0; i < values.size() && i < inputs.size(); ++i) inputs[i].setValue(values[i]);
  return inputs;
}

TEST(ParseOptionalPort, DefaultsRangeAndNumbers) {
  struct Case {
    const char* text;
    int64_t want;  // -1: an error
    const char* error;
  };
  // With 22 as the fallback, a blank text gives 22 while "0" has to stay 0. The twenty-digit text
  // overflows int64_t, yet must give the range message and not the one for text that is no number.
  const Case cases[] = {
      {"", 22, ""},     {"  ", 22, ""},  {"0", 0, ""},   {"65535", 65535, ""}, {" +80 ", 80, ""},
      {"65536", -1, "must be 0-65535"}, {"-1", -1, "must be 0-65535"},
      {"99999999999999999999", -1, "must be 0-65535"},
      {"8o", -1, "invalid port \"8o\": not a decimal integer"},
  };
  for (const Case& c : cases) {
    auto port = parseOptionalPort(c.text, 22);
    if (c.want < 0) {
      ASSERT_FALSE(port) << c.text;
      EXPECT_EQ(port.error().message(), c.error) << c.text;
    } else {
      ASSERT_TRUE(port) << c.text;
      EXPECT_EQ(*port, c.want) << c.text;
    }
  }
}

TEST(RuntimeFromForm, ValidationAndTheProfileBuilt) {
  struct Case {
    const char* kind;
    std::vector<std::string> values;
    const char* error;  // "" when it builds
    const char* apiBase;
  };
  // In the SSH rows the API base uses the local end of the tunnel: remote port 8000 with local
  // port 9000 builds a base ending in :9000. Port errors start with the field's label, as the
  // parser's own message does not tell which port is wrong.
  const Case cases[] = {
      {"direct", {"work", " https://w.test ", " tok ", "/s.sock"}, "", "https://w.test"},
      {"direct", {"", "https://w.test"}, "name and API base are required", ""},
      {"direct", {"work", " "}, "name and API base are required", ""},
      {"ssh", {"box", "host.test", "me", "22", "8000", ""}, "", "http://127.0.0.1:8000"},
      {"ssh", {"box", "host.test", "me", "22", "8000", "9000"}, "", "http://127.0.0.1:9000"},
      {"ssh", {"box", "host.test", "", "0", "", ""}, "", "http://127.0.0.1:8000"},
      {"ssh", {"box", ""}, "name and SSH host are required", ""},
      {"ssh", {"box", "h", "", "70000"}, "SSH port: must be 0-65535", ""},
      {"ssh", {"box", "h", "", "22", "99999"}, "remote API port: must be 0-65535", ""},
      {"ssh", {"box", "h", "", "22", "8000", "x"}, "local port: invalid port \"x\": not a decimal integer", ""},
  };
  for (const Case& c : cases) {
    auto built = runtimeFromForm(c.kind, filled(c.kind, c.values));
    if (*c.error) {
      ASSERT_FALSE(built) << c.kind << " " << c.error;
      EXPECT_EQ(built.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(built) << built.error().message();
    EXPECT_EQ(built->APIBase, c.apiBase);
  }
  auto ssh = runtimeFromForm("ssh", filled("ssh", {"box", "host.test", "me", "0", "8000", "", "tok", "/r.sock"}));
  ASSERT_TRUE(ssh);
  EXPECT_EQ(ssh->SSHPort, 0);  // stored as given; the tunnel uses 22
  EXPECT_EQ(ssh->SSHUser, "me");
  EXPECT_EQ(ssh->APIToken, "tok");
  EXPECT_EQ(ssh->SocketPath, "/r.sock");
  EXPECT_FALSE(runtimeFromForm("ssh", newRuntimeFormInputs("direct")));  // too few inputs
}

class RuntimeFormTest : public ::testing::Test {
 protected:
  // Returns the labels of the command the key gave, so Labels{} means the key started nothing.
  Labels key(const std::string& name) { return labels(updateRuntimeForm(m, term::makeKey(name))); }

  // Members are built in this order and destroyed in reverse; the model takes its transport from
  // peer, so peer must be declared before it.
  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(RuntimeFormTest, FieldsKeysAndTheKindSwitch) {
  openRuntimeForm(m, " SSH ");
  EXPECT_EQ(m.runtimeFormKind, "ssh");
  ASSERT_EQ(m.runtimeForm.size(), 8u);
  EXPECT_EQ(m.runtimeForm[3].value(), "22");
  EXPECT_EQ(m.runtimeForm[4].value(), "8000");
  EXPECT_EQ(m.runtimeForm[6].echoMode, widgets::EchoMode::Password);
  key("up");
  EXPECT_EQ(m.runtimeFormAt, 7);  // wraps to the last
  key("tab");
  EXPECT_EQ(m.runtimeFormAt, 0);
  // The letter goes into the name field, so the empty name after ctrl+s shows that texts are not
  // carried over to the other kind.
  key("w");
  key("ctrl+s");  // a fresh form of the other kind
  EXPECT_EQ(m.runtimeFormKind, "direct");
  ASSERT_EQ(m.runtimeForm.size(), 4u);
  EXPECT_EQ(m.runtimeForm[0].value(), "");
  EXPECT_EQ(m.runtimeForm[1].value(), "http://127.0.0.1:8000");
  EXPECT_EQ(m.runtimeForm[2].echoMode, widgets::EchoMode::Password);
  key("enter");
  EXPECT_EQ(m.runtimeFormAt, 1);
  m.runtimeFormAt = 3;
  EXPECT_EQ(key("enter"), Labels{});  // the last field saves: no name yet
  EXPECT_EQ(m.status, "name and API base are required");
  EXPECT_EQ(m.mode, modeRuntimeForm);
  key("esc");
  EXPECT_EQ(m.mode, modeRuntime);
  EXPECT_TRUE(m.runtimeForm.empty());
}

TEST_F(RuntimeFormTest, SavingAddsTheProfileAndUsesIt) {
  openRuntimeForm(m, "direct");
  m.runtimeForm[0].setValue("work");
  m.runtimeForm[1].setValue("http://127.0.0.1:9");
  m.runtimeForm[3].setValue("/run/work.sock");
  m.runtimeFormAt = 3;
  // One Enter runs the whole chain: field checks, store write, return to the panel, then the
  // health check whose command is seen here.
  EXPECT_EQ(key("enter"), Labels{"runtimeHealth"});
  EXPECT_EQ(m.mode, modeRuntime);
  EXPECT_EQ(m.status, "Connecting runtime work...");  // replaces the added-runtime text
  ASSERT_TRUE(m.runtimeStore.Get("work"));
  EXPECT_EQ(m.runtimeStore.Runtimes[static_cast<size_t>(m.runtimeIndex)].Name, "work");
  EXPECT_TRUE(m.busy);
  openRuntimeForm(m, "direct");
  m.runtimeForm[0].setValue("other");
  EXPECT_EQ(labels(saveRuntimeForm(m, true)), Labels{});  // busy: nothing
}

}  // namespace
}  // namespace ozmira::tui
