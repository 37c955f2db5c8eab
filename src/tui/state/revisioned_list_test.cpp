#include "tui/state/revisioned_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ozmira::tui {
namespace {

using list = revisionedList<std::string>;

list filled() {
  list l;
  l = {"a", "b"};
  return l;
}

struct changeCase {
  const char* name;
  std::function<void(list&)> change;
};

class RevisionedListChange : public testing::TestWithParam<changeCase> {};

TEST_P(RevisionedListChange, TakesANewRevision) {
  list l = filled();
  const uint64_t revision = l.revision();
  GetParam().change(l);
  EXPECT_NE(l.revision(), revision);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RevisionedListChange,
    testing::Values(changeCase{"Assign", [](list& l) { l = {"a", "b"}; }},
                    changeCase{"PushBack", [](list& l) { l.push_back("c"); }},
                    changeCase{"Clear", [](list& l) { l.clear(); }},
                    changeCase{"Index", [](list& l) { l[0] = "z"; }},
                    changeCase{"Back", [](list& l) { l.back() = "z"; }},
                    changeCase{"Iterate", [](list& l) {
                                 for (std::string& item : l) item += "!";
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Equal revisions mean equal content: a copy shares its original's until
// either changes, and two lists never share one by chance.
TEST(RevisionedList, CopiesKeepTheirRevisionUntilChanged) {
  list original = filled();
  list copy = original;
  EXPECT_EQ(copy.revision(), original.revision());
  copy.push_back("c");
  EXPECT_NE(copy.revision(), original.revision());
  original.push_back("c");
  EXPECT_NE(copy.revision(), original.revision()) << "the same change made apart";
  EXPECT_NE(filled().revision(), filled().revision());
}

}  // namespace
}  // namespace ozmira::tui
