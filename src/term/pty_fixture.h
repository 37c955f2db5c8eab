/*
 * A reader thread drains the master into one string under a mutex, which keeps a program that
 * draws a lot from blocking on a full terminal buffer while the test is busy. The test reads that
 * string or waits on a condition variable for it to grow; typing and resizing go straight to the
 * master. The thread starts last and is joined before the descriptors close.
 */
#pragma once

// Test support: a pseudo-terminal whose slave side a Program or Terminal
// runs on, while the test types into the master and reads what was drawn.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace ozmira::term::testing {

class Pty {
 public:
  Pty(int width, int height) {
    winsize ws = sizeOf(width, height);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
      ADD_FAILURE() << "openpty: " << errno;
      return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << errno;
    stopRead_ = fds[0];
    stopWrite_ = fds[1];
    reader_ = std::thread([this] { readLoop(); });
  }

  ~Pty() {
    if (reader_.joinable()) {
      // The reader polls without a timeout, so a byte on the pipe is what wakes it; join would
      // hang otherwise.
      const char byte = 0;
      (void)::write(stopWrite_, &byte, 1);
      reader_.join();
    }
    for (int fd : {master_, slave_, stopRead_, stopWrite_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int slave() const { return slave_; }

  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      // A write may take only part of the bytes, so the loop goes on with the rest and retries
      // after a signal.
      if (n < 0 && errno == EINTR) continue;
      ASSERT_GT(n, 0) << "write pty: " << errno;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void resize(int width, int height) {
    winsize ws = sizeOf(width, height);
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &ws), 0);
  }

  termios settings() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave_, &t), 0);
    return t;
  }

  // Everything the program side wrote so far.
  std::string output() const {
    std::lock_guard lock(mutex_);
    return output_;
  }

  // Waits until the output holds needle; false when it gave up.
  bool waitForOutput(std::string_view needle,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    return waitForOutput([&](const std::string& out) { return out.find(needle) != std::string::npos; }, timeout);
  }

  // Waits until done(output) holds; false when it gave up.
  bool waitForOutput(const std::function<bool(const std::string&)>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before the first sleep, so output that came earlier counts. It runs
    // with mutex_ held: a done that calls output() would deadlock.
    return changed_.wait_for(lock, timeout, [&] { return done(output_); });
  }

 private:
  static winsize sizeOf(int width, int height) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(width);
    ws.ws_row = static_cast<unsigned short>(height);
    return ws;
  }

  void readLoop() {
    char buf[8192];
    while (true) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked before the master, so output still pending at shutdown is dropped.
      if (fds[1].revents) return;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // End of file or an error ends the thread; later waits then see no new output and run to
      // their timeout.
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      output_.append(buf, static_cast<std::size_t>(n));
      changed_.notify_all();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int stopRead_ = -1;
  int stopWrite_ = -1;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string output_;
  std::thread reader_;
};

}  // namespace ozmira::term::testing
