#include "base/interned_text.h"

#include <mutex>
#include <unordered_set>

namespace ozmira::base {
namespace {

struct textTable {
  std::mutex lock;
  // Nodes of a set never move, so the texts' addresses hold.
  std::unordered_set<std::string> texts;
};

textTable& table() {
  static textTable* const t = new textTable;  // never destroyed: records may outlive statics
  return *t;
}

}  // namespace

const std::string InternedText::kEmpty;

InternedText::InternedText(std::string_view text) {
  if (text.empty()) return;
  textTable& t = table();
  std::lock_guard hold(t.lock);
  text_ = &*t.texts.emplace(text).first;
}

}  // namespace ozmira::base
