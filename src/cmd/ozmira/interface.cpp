#include "cmd/ozmira/interface.h"

#include "client/runtime_store.h"
#include "term/program.h"
#include "tui/init.h"

namespace ozmira::cmd {

base::Result<> runInterface(const std::shared_ptr<client::Transport>& transport, const client::Config& config,
                            const protocol::HelloResult& hello) {
  tui::Model model = tui::New(transport, config.CWD, hello, config);
  // A profile file that cannot be read gives no profile: nothing is written
  // into it.
  if (auto store = client::LoadRuntimeStore(client::DefaultRuntimesPath())) {
    model.attachProfile = client::ConfigProfileName(*store, config);
  }
  term::Program program(model);
  return program.Run();
}

}  // namespace ozmira::cmd
