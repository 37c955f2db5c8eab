// ozmira: the full-screen terminal client of the Ozmira agent runtime.
#include <fcntl.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "base/process.h"
#include "cmd/ozmira/interface.h"
#include "cmd/ozmira/startup.h"

namespace {

// Opens each closed one of descriptors 0-2 on the null device, before
// anything else is opened: a socket or file opened later would take its
// number and be read as keys, or get the screen or the error texts.
bool openClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, which is fd.
    if (::open("/dev/null", O_RDWR) != fd) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!openClosedStandardDescriptors()) return 1;  // nothing could be opened safely
  ozmira::base::ignoreSigpipe();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return ozmira::cmd::runStartup(args, std::cerr, ozmira::cmd::runInterface);
}
