#pragma once

// Every record that crosses the plugin socket.
#include "protocol/line.h"
#include "protocol/records_catalog.h"
#include "protocol/records_conversation.h"
#include "protocol/records_extensions.h"
#include "protocol/records_settings.h"
