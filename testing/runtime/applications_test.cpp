/*
 * Runs the four methods in one test on one Applications object, with a real manifest in a
 * temporary folder. The steps build on each other: closing needs the instances opened before it,
 * and the refused second install needs the first to have succeeded.
 */
#include "runtime/applications.h"

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"

namespace ozmira::testruntime {
namespace {

TEST(Applications, InstancesOpenAndCloseAndAManifestInstalls) {
  auto made = Applications::fromJson({{{"id", "notes"}, {"name", "Notes"}, {"is_enabled", true}},
                                      {{"id", "old"}, {"name", "Old"}, {"is_enabled", false}}});
  ASSERT_TRUE(made) << made.error();
  Applications& apps = **made;
  // Asks for the list anew each time, so each use shows the state left by the step before.
  auto listed = [&] { return *apps.answer("applications.list", json::object())->result; };

  const json first = *apps.answer("applications.open", {{"id", "notes"}, {"chain_id", "c-1"}})->result;
  EXPECT_EQ(first["instance_id"], "notes-1");
  EXPECT_EQ(first["instance"], 1);
  EXPECT_EQ(first["chain_id"], "c-1");
  EXPECT_EQ(first["status"], "running");
  // "chain_id" is left out here, as it is optional. The second instance takes the next number.
  EXPECT_EQ((*apps.answer("applications.open", {{"id", "notes"}})->result)["instance_id"], "notes-2");
  EXPECT_EQ(listed()[0]["open_instances"].size(), 2u);
  const json closed = *apps.answer("applications.close", {{"instance", "notes-1"}})->result;
  EXPECT_EQ(closed["status"], "closed");
  ASSERT_EQ(listed()[0]["open_instances"].size(), 1u);
  EXPECT_EQ(listed()[0]["open_instances"][0]["instance_id"], "notes-2");
  // notes-1 is gone from the list, so closing it again is an error.
  EXPECT_EQ((*apps.answer("applications.close", {{"instance", "notes-1"}})->error)["message"],
            "no open instance \"notes-1\"");
  EXPECT_EQ((*apps.answer("applications.open", {{"id", "old"}})->error)["message"], "application old is disabled");

  base::TempDirForTests dir("ozmira-applications-");
  dir.write("timer/app.json", R"({"id": "timer", "name": "Timer", "version": "0.3.0"})");
  // The path names the folder, so the manifest is found as app.json inside it.
  const json installed = *apps.answer("applications.install", {{"path", dir / "timer"}})->result;
  // Compares the whole record: the manifest's own "version" is kept, "source" and "is_enabled" are
  // added, and there is no "open_instances".
  EXPECT_EQ(installed, (json{{"id", "timer"}, {"name", "Timer"}, {"version", "0.3.0"}, {"source", dir / "timer"},
                             {"is_enabled", true}}));
  EXPECT_EQ(listed().size(), 3u);
  struct Case {
    std::string path;
    std::string error;
  } refused[] = {
      {dir / "timer", "application timer is installed already"},
      {"timer", "application path \"timer\" must be absolute"},
      {dir / "none", "no application manifest at " + (dir / "none")},
  };
  // In order: an id already taken, a relative path, and a path where nothing exists. Nothing is
  // installed by these.
  for (const auto& c : refused) {
    EXPECT_EQ((*apps.answer("applications.install", {{"path", c.path}})->error)["message"], c.error) << c.path;
  }
  // A record without an id makes the whole list fail to load.
  EXPECT_FALSE(Applications::fromJson({{{"name", "no id"}}}));
}

}  // namespace
}  // namespace ozmira::testruntime
