/*
 * Checks the store operations against a real profile file in a temporary home: loading without a
 * file, with a broken one, and adding, replacing and removing. Both the model and the file are
 * examined, since a change in memory alone does not show that it was saved.
 */
#include "tui/catalog/runtime_store_use.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "tui/catalog/runtime_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_runtime::runtime;

class RuntimeStoreUseTest : public ::testing::Test {
 protected:
  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(RuntimeStoreUseTest, AMissingFileGivesTheLocalProfileInMemoryOnly) {
  // Blank attach settings force the built-in defaults for the local profile's socket and API base.
  m.attachSocket = "";
  m.attachAPIBase = "";
  reloadRuntimeStore(m);
  ASSERT_EQ(m.runtimeStore.Runtimes.size(), 1u);
  EXPECT_EQ(m.runtimeStore.Active, "local");
  EXPECT_EQ(m.runtimeStore.Runtimes[0].APIBase, "http://127.0.0.1:8000");
  EXPECT_EQ(m.runtimeStore.Runtimes[0].SocketPath, defaultOzmiraCodeSocket());
  EXPECT_FALSE(std::filesystem::exists(home.profilePath()));
}

TEST_F(RuntimeStoreUseTest, AnUnreadableFileIsNeverReplaced) {
  home.writeProfileFile("{not json");
  reloadRuntimeStore(m);
  EXPECT_TRUE(m.runtimeStore.Runtimes.empty());
  EXPECT_EQ(m.status.rfind("Failed to load runtimes: ", 0), 0u) << m.status;
  // After the failed load the copy is empty, so a save that went through would replace the file
  // with little more than "work". The save has to fail, and the mode stays as it was.
  EXPECT_FALSE(saveRuntimeEntry(m, runtime("work", "http://w.test"), false));
  EXPECT_EQ(m.status.rfind("Save failed: ", 0), 0u) << m.status;
  EXPECT_EQ(home.profileFile(), "{not json");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(RuntimeStoreUseTest, AddingReplacingAndRemoving) {
  EXPECT_FALSE(saveRuntimeEntry(m, runtime("work", "http://w.test"), false));
  EXPECT_EQ(m.mode, modeRuntime);
  // The local profile is at index 0, so the added one is selected at 1.
  EXPECT_EQ(m.runtimeIndex, 1);
  EXPECT_FALSE(saveRuntimeEntry(m, runtime(" Work ", "http://w2.test"), false));
  ASSERT_EQ(m.runtimeStore.Runtimes.size(), 2u);  // replaced in place, by name in any case
  EXPECT_EQ(m.runtimeStore.Runtimes[1].APIBase, "http://w2.test");
  EXPECT_EQ(m.status.rfind("Added runtime  Work  · ", 0), 0u) << m.status;  // the name as given

  removeRuntime(m, "local");
  EXPECT_EQ(m.status, "cannot remove active runtime \"local\"; switch first with /runtime use <name>");
  removeRuntime(m, "nobody");
  EXPECT_EQ(m.status, "runtime \"nobody\" not found");
  removeRuntime(m, " work ");
  EXPECT_EQ(m.status, "Removed runtime work");
  // Index 1 no longer exists with one profile left, so the selection is clamped to 0.
  EXPECT_EQ(m.runtimeIndex, 0);
  EXPECT_EQ(home.profileFile().find("w2.test"), std::string::npos);
}

}  // namespace
}  // namespace ozmira::tui
