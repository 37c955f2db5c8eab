#pragma once

#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace ozmira::base {

// A thread-safe queue from senders to receivers: unbounded, or holding at
// most `capacity` items. Items sent before close are still received after
// it; then receivers learn that it is closed. Share it by reference or
// shared_ptr; it is neither copied nor moved.
template <typename T>
class Channel {
 public:
  // capacity 0 means unbounded.
  explicit Channel(size_t capacity = 0) : capacity_(capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Queues value, waiting for room when the channel is full. False once the
  // channel is closed (the value is dropped).
  bool send(T value) { return sendWithin(nullptr, std::move(value)); }
  // The same, but also false when ctx ends while waiting for room.
  bool send(const Context& ctx, T value) { return sendWithin(&ctx, std::move(value)); }

  // Queues every value in order with one wake-up for all of them, and
  // empties values. Unbounded channels only: it never waits for room. False
  // once the channel is closed (the values are dropped).
  bool sendAll(std::vector<T>& values) {
    assert(capacity_ == 0);
    std::unique_lock lock(mutex_);
    if (closed_) {
      values.clear();
      return false;
    }
    for (auto& value : values) items_.push_back(std::move(value));
    values.clear();
    lock.unlock();
    notEmpty_.notify_all();
    return true;
  }

  // The oldest item, waiting for one. Once the channel is closed and empty:
  // "channel closed" (kind Closed); when ctx ends first: the context's error.
  Result<T> receive(const Context& ctx) {
    std::unique_lock lock(mutex_);
    // An item already queued needs no watch on the context.
    if (!items_.empty()) return take(lock);
    if (!ctx.wait(lock, notEmpty_, [this] { return !items_.empty() || closed_; })) {
      return fail(ctx.errOrDeadline());
    }
    if (items_.empty()) return fail("channel closed", ErrorKind::Closed);
    return take(lock);
  }

  // The oldest item if one is queued; never waits.
  std::optional<T> tryReceive() {
    std::unique_lock lock(mutex_);
    if (items_.empty()) return std::nullopt;
    return take(lock);
  }

  // Refuses further sends and wakes every waiting sender and receiver.
  // Closing again does nothing.
  void close() {
    {
      std::lock_guard guard(mutex_);
      closed_ = true;
    }
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

 private:
  bool sendWithin(const Context* ctx, T value) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return closed_ || capacity_ == 0 || items_.size() < capacity_; };
    if (ctx) {
      if (!ctx->wait(lock, notFull_, ready)) return false;
    } else {
      notFull_.wait(lock, ready);
    }
    if (closed_) return false;
    items_.push_back(std::move(value));
    lock.unlock();
    notEmpty_.notify_one();
    return true;
  }

  T take(std::unique_lock<std::mutex>& lock) {
    T value = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    if (capacity_ != 0) notFull_.notify_one();
    return value;
  }

  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable notEmpty_;
  std::condition_variable notFull_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace ozmira::base
