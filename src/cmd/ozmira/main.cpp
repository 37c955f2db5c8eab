// ozmira: the full-screen terminal client of the Ozmira agent runtime.
#include <iostream>
#include <string>
#include <vector>

#include "base/process.h"
#include "cmd/ozmira/interface.h"
#include "cmd/ozmira/startup.h"

int main(int argc, char** argv) {
  ozmira::base::ignoreSigpipe();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return ozmira::cmd::runStartup(args, std::cerr, ozmira::cmd::runInterface);
}
