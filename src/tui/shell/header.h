#pragma once

// The two-line header of the main screen, and the per-chain pieces it shares
// with the sidebar and the footer.

#include <string>
#include <string_view>

#include "tui/kit/layout.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Empty for 0 or less, "↓" and the count for 1 to 99, "↓99+" from 100 on.
std::string unreadBadge(int64_t count);

// The chain's entry in unread; 0 when absent.
int64_t unreadCount(const Model& m, const std::string& chainID);

// A non-empty id whose entry in working is true.
bool chainWorking(const Model& m, const std::string& chainID);

// The columns left for the header title once the product name, the
// working directory, the activity state and the model chip are placed;
// at least 8.
int headerTitleLimit(const Model& m);

// Product, directory and the focused conversation's title (scrolling as a
// marquee when too wide) on the left; activity state and model chip on the
// right; then a rule. Both lines span m.width whatever the layout says.
std::string headerView(const Model& m, const mainGeometry& g);

}  // namespace ozmira::tui
