#pragma once

// Every text helper of the client in one include.
#include "tui/kit/chain_order.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/labels.h"
#include "tui/kit/node_text.h"
#include "tui/kit/scroll_clip.h"
#include "tui/kit/styled_lines.h"
#include "tui/kit/text_fit.h"
#include "tui/kit/word_wrap.h"
