#pragma once

// The project-context panel's screen: the workspace, the project root, a
// summary of the rules, the rule files with their sizes, and how the
// attached session's snapshot compares with the live rules.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The whole screen while the panel is open, in the default rectangle.
std::string workspaceContextModalView(const Model& m);

// The label dim in a column of clamp(width / 4, 10, 14) cells (a longer
// label is cut there), then the value clipped into the rest, at least 4.
std::string contextFieldLine(std::string_view label, std::string_view value, int width);

// The file's size; a truncated file "included / size  truncated".
std::string instructionSourceSize(const protocol::InstructionSource& file);

// The fingerprint ("none" when blank) clipped to 8 cells.
std::string shortFingerprint(std::string_view fingerprint);

// The snapshot of the attached session: its entry in the session list
// (which may be newer) wins over the attached record. None without a
// session, or when the session has no snapshot.
std::optional<protocol::WorkspaceContext> selectedSessionWorkspaceContext(const Model& m);

// Every field and every file entry, position by position.
bool workspaceContextsEqual(const protocol::WorkspaceContext& a, const protocol::WorkspaceContext& b);

// The snapshot line, clipped to `width` cells.
std::string sessionSnapshotLine(const Model& m, int width);

}  // namespace ozmira::tui
