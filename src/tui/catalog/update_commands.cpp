/*
 * Gathers what the version and update panel shows. The version report is built at once on the
 * caller's side, while the check and the apply are commands whose work happens when they run, each
 * ending in one message that holds both the raw result and its formatted report.
 */
#include "tui/catalog/update_commands.h"

#include <optional>

#include "buildinfo/buildinfo.h"
#include "client/install_info.h"
#include "client/update_apply.h"
#include "client/update_apply_report.h"
#include "client/update_check.h"
#include "client/update_check_report.h"
#include "client/version_report.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {

std::string versionReport() {
  const buildinfo::Info build = buildinfo::Current();
  auto installed = client::LoadInstalledInfo();
  std::optional<client::InstalledInfo> record;
  std::optional<base::Error> loadError;
  // Exactly one of record and loadError is filled, so the report can show either the install
  // record or the reason it could not be loaded.
  if (installed) {
    record = std::move(*installed);
  } else {
    loadError = installed.error();
  }
  return client::FormatVersionReport(build.Version, build.GitCommit, build.BuildTime, build.Platform, record,
                                     loadError);
}

term::Cmd updateCheckCmd() {
  return term::Cmd("updateCheck", [] {
    const auto ctx = base::Context::background().withTimeout(kUpdateCheckDeadline);
    updateCheckResultMsg msg;
    msg.result = client::CheckForUpdates(ctx);
    // An error is passed on only when the result is not OK and has a text; a result that is not OK
    // but has none arrives without err.
    if (!msg.result.OK && !msg.result.Error.empty()) msg.err = base::Error(msg.result.Error);
    msg.report = client::FormatUpdateReport(msg.result);
    return term::Msg(std::move(msg));
  });
}

term::Cmd updateApplyCmd() {
  return term::Cmd("updateApply", [] {
    const auto ctx = base::Context::background().withTimeout(client::DefaultApplyTimeout());
    auto [result, err] = client::ApplyUpdate(ctx, client::UpdateApplyOptions{});
    updateApplyResultMsg msg;
    // Formatted before the two moves below, which would leave result and err emptied.
    msg.report = client::FormatApplyReport(err, result);
    msg.result = std::move(result);
    msg.err = std::move(err);
    return term::Msg(std::move(msg));
  });
}

}  // namespace ozmira::tui
