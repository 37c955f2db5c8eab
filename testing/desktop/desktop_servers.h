#pragma once

// Real display servers for one test, so the clipboard programs (xclip and
// xsel on X11, wl-clipboard on Wayland) have a clipboard to work on.
//
//   auto x = XServer::start();          // Xvfb on a free display
//   setenv("DISPLAY", (*x)->display().c_str(), 1);
//   auto wayland = WaylandCompositor::start();  // sway, headless
//   setenv("WAYLAND_DISPLAY", (*wayland)->socket().c_str(), 1);
//
// Each is stopped by pid, and its folder removed, when destroyed; the
// programs holding a clipboard on it end with it.

#include <sys/types.h>

#include <memory>
#include <string>

#include "base/error.h"
#include "base/process.h"

namespace ozmira::testdesktop {

class XServer {
 public:
  // A screen of this many pixels.
  static base::Result<std::unique_ptr<XServer>> start(int width = 640, int height = 480);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The value for DISPLAY: ":" and the display number.
  const std::string& display() const { return display_; }

 private:
  XServer() = default;
  std::string display_;
  std::unique_ptr<base::Process> server_;
};

// sway with the headless backend and software rendering. sway refuses to
// run as root, so as root it runs as the unprivileged user "nobody" with a
// private XDG_RUNTIME_DIR; root may still use its socket.
class WaylandCompositor {
 public:
  static base::Result<std::unique_ptr<WaylandCompositor>> start();
  ~WaylandCompositor();
  WaylandCompositor(const WaylandCompositor&) = delete;
  WaylandCompositor& operator=(const WaylandCompositor&) = delete;

  // The value for WAYLAND_DISPLAY: the socket's absolute path.
  const std::string& socket() const { return socket_; }
  // sway's own output, for a failing test to show.
  std::string log() const;

 private:
  WaylandCompositor() = default;
  std::string folder_;
  std::string socket_;
  std::unique_ptr<base::Process> server_;
};

}  // namespace ozmira::testdesktop
