#pragma once

// A list that carries a revision: a number naming its content. Any access
// that can change the list takes a fresh number from one counter shared by
// every list of its item type, so two equal revisions always mean the same
// content (copies keep theirs). What is derived from the list can be kept and
// rebuilt when the revision moves, without a caller having to say so.
//
// Reading through a const list never moves the revision; read through a
// const Model (or std::as_const) where nothing changes, so the derived data
// is kept. A reference or iterator taken for changing must not be kept
// across a use of what is derived from the list.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ozmira::tui {

template <class Item>
class revisionedList {
 public:
  revisionedList& operator=(std::vector<Item> items) {
    items_ = std::move(items);
    touch();
    return *this;
  }

  uint64_t revision() const { return revision_; }

  operator const std::vector<Item>&() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  const Item& operator[](std::size_t i) const { return items_[i]; }

  auto begin() {
    touch();
    return items_.begin();
  }
  auto end() {
    touch();
    return items_.end();
  }
  Item& operator[](std::size_t i) {
    touch();
    return items_[i];
  }
  Item& back() {
    touch();
    return items_.back();
  }
  void push_back(Item item) {
    items_.push_back(std::move(item));
    touch();
  }
  void clear() {
    items_.clear();
    touch();
  }

 private:
  void touch() {
    static std::atomic<uint64_t> counter{0};
    revision_ = ++counter;
  }

  std::vector<Item> items_;
  uint64_t revision_ = 0;  // the empty list's
};

}  // namespace ozmira::tui
