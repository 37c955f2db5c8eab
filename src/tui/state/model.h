#pragma once

// The terminal client's whole interface state, the panel modes, and the
// loop's own messages.
//
// The state is one object changed in place on the loop's thread. Commands
// never hold it: each captures copies of what it needs (the transport,
// identifiers, parameters) and reports back with exactly one message.
//
// Operations over the state are free functions taking Model& (or const
// Model& when they only read), declared in the header of their concern
// (composer.h, marquee.h, ...), so each concern adds its own without
// touching this file.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "client/config.h"
#include "client/events.h"
#include "client/runtime_store.h"
#include "client/transport.h"
#include "client/update_check.h"
#include "protocol/records.h"
#include "term/cmd.h"
#include "term/msg.h"
#include "term/program.h"
#include "widgets/textarea.h"
#include "widgets/textinput.h"
#include "tui/state/busy.h"
#include "tui/state/command_completion.h"
#include "tui/state/conversation_index.h"
#include "tui/state/folder_listing.h"
#include "tui/state/node_list.h"
#include "tui/state/revisioned_list.h"
#include "tui/state/status_text.h"
#include "tui/timeline/activity_rows.h"
#include "tui/timeline/timeline_cache.h"
#include "tui/timeline/view_mode.h"
#include "widgets/viewport.h"

namespace ozmira::tui {

// The panel that owns keyboard and screen. Values outside the list show the
// help panel.
enum mode : int64_t {
  modeMain = 0,
  modeResume = 1,
  modeModel = 2,
  modeProvider = 3,
  modeProviderForm = 4,
  modeAttachments = 5,
  modeAttachment = 6,
  modeActivity = 7,
  modeWorkspaceContext = 8,
  modeHelp = 9,
  modeShutdown = 10,
  modeSettings = 11,
  modeMemory = 12,
  modeRuntime = 13,
  modeRuntimeForm = 14,
  modePlugins = 15,
  modeSkills = 16,
  modeApps = 17,
  modeUpdatePanel = 18,
};

// Unsent composer content of one conversation.
struct composerDraft {
  std::string Text;  // exactly as typed
  std::vector<protocol::Attachment> Attachments;

  bool operator==(const composerDraft&) const = default;
};

// A pushed event (a Response's fields) and the transport whose channel it
// came from, so an event of a transport that has since been replaced can be
// told apart. Its data comes decoded into the record it carries, none for
// an event the client ignores: the wait decodes it off the loop, as a node
// can be megabytes of JSON.
struct eventMsg {
  std::string ID;
  base::json::Value Result;
  std::optional<protocol::RPCError> Error;
  std::string Event;
  std::optional<client::RuntimeEvent> Data;
  std::shared_ptr<client::Transport> source;
};

// The event channel of `source` is closed and empty.
struct disconnectedMsg {
  std::shared_ptr<client::Transport> source;
};

// The status text the open panel shows on its subtitle row, the panel it
// was set in, and the panel whose own actions' answers are awaited: one of
// its keys or clicks started a command (panel_notice.h).
struct panelNotice {
  std::string text;
  tui::mode shownIn = modeMain;
  tui::mode awaiting = modeMain;
};

// The 150 ms animation tick.
struct spinnerTickMsg {};

// Time for the timeline's units that wait to be rendered.
struct timelineSliceMsg {};

// The delayed quit after the daemon accepted a shutdown.
struct shutdownQuitMsg {};

class Model final : public term::Model {
 public:
  term::Cmd Init() override;
  term::Cmd Update(term::Msg msg) override;
  std::string View() const override;

  // Fields in the order of the design; panel fields are used by the panel
  // that owns them.
  std::shared_ptr<client::Transport> transport;
  // The connection's event stream ended; only a new connection clears it.
  bool disconnected = false;
  std::string cwd;
  int64_t width = 0;
  int64_t height = 0;
  bool ready = false;
  widgets::TextArea input;
  widgets::Viewport viewport;
  tui::mode mode = modeMain;
  statusText status;
  // What the open panel shows of the status line (panel_notice.h).
  panelNotice notice;
  bool busy = false;
  // The actions holding `busy` (busy.h); meaningless while it is clear.
  std::set<busyAction> busyHolders;
  revisionedList<protocol::Session> sessions;
  revisionedList<protocol::Chain> chains;
  std::vector<protocol::Model> models;
  std::vector<protocol::ModelPurpose> modelPurposes;
  std::vector<protocol::Provider> providers;
  std::optional<protocol::Model> current;
  std::optional<protocol::Session> session;
  std::string chainID;
  std::map<std::string, nodeList> nodes;
  int64_t resumeIndex = 0;
  int64_t sidebarPreviewIndex = 0;
  int64_t modelProviderIndex = 0;
  int64_t modelPurposeIndex = 0;
  int64_t modelIndex = 0;
  int64_t modelColumnFocus = 0;
  widgets::TextInput modelSearch;
  bool modelSearching = false;
  int64_t providerIndex = 0;
  std::vector<widgets::TextInput> providerForm;
  int64_t providerAt = 0;
  uint64_t providerEditID = 0;
  bool providerCreating = false;
  bool shuttingDown = false;
  int64_t commandIndex = 0;
  // The folder the "/attach" palette lists, once its listing has arrived;
  // the folder whose listing is on its way (empty for none) and the number
  // of that request, the only one whose answer is taken; and the rows made
  // for the text typed. All dropped while the palette is not on "/attach".
  std::shared_ptr<const folderListing> attachFolder;
  std::string attachFolderAwaited;
  uint64_t attachListingRequest = 0;
  std::optional<completionRows> attachRows;
  std::vector<protocol::Attachment> attachments;
  int64_t attachmentIndex = 0;
  tui::mode attachmentBackMode = modeMain;
  int64_t activityIndex = 0;
  widgets::TextInput activitySearch;
  bool activitySearching = false;
  std::map<std::string, bool> activityExpanded;
  std::map<std::string, bool> toolExpanded;
  std::string toolFocusKey;
  timelineHitList timelineHits;
  std::map<std::string, bool> historySyncing;
  std::map<std::string, bool> historyDirty;
  // A reload of the chain list started by events is in flight, and another
  // was asked for meanwhile.
  bool chainsSyncing = false;
  bool chainsDirty = false;
  std::map<std::string, composerDraft> drafts;
  std::vector<std::string> promptHistory;
  int64_t historyIndex = 0;
  std::string historyScratch;
  std::map<std::string, bool> working;
  std::string pendingDraftKey;
  std::string pendingPrompt;
  std::vector<protocol::Attachment> pendingAttachments;
  bool followTail = false;
  std::map<std::string, int64_t> unread;
  std::map<std::string, int64_t> historyOldest;
  std::map<std::string, bool> historyComplete;
  std::map<std::string, bool> historyOlderLoading;
  int64_t timelineLines = 0;
  protocol::WorkspaceContext workspaceContext;
  int64_t contextIndex = 0;
  bool contextLoading = false;
  std::vector<protocol::ConfigModule> settingsModules;
  int64_t settingsModuleIndex = 0;
  int64_t settingsFieldIndex = 0;
  widgets::TextInput settingsSearch;
  bool settingsSearching = false;
  bool settingsEditing = false;
  // The key of the setting the panel's editor edits, taken when the edit
  // began: a reload may move the rows under the editor, and the value is
  // saved to this key whatever row is selected by then.
  std::string settingsEditKey;
  int64_t settingsEnumIndex = 0;
  widgets::TextInput settingsInput;
  int64_t memoryIndex = 0;
  bool memoryLoading = false;
  bool memoryEditing = false;
  bool memorySetupFocus = false;
  client::RuntimeStore runtimeStore;
  int64_t runtimeIndex = 0;
  std::vector<widgets::TextInput> runtimeForm;
  int64_t runtimeFormAt = 0;
  std::string runtimeFormKind;
  std::vector<protocol::Plugin> plugins;
  int64_t pluginsIndex = 0;
  bool pluginsLoading = false;
  std::vector<protocol::Skill> skills;
  int64_t skillsIndex = 0;
  bool skillsLoading = false;
  std::vector<protocol::Application> applications;
  int64_t appsIndex = 0;
  bool appsLoading = false;
  // The last failed load of each list ("Plugins load failed: ..."), until
  // one succeeds: an empty list that failed to load is not an empty list.
  std::string pluginsLoadFailure;
  std::string skillsLoadFailure;
  std::string appsLoadFailure;
  std::string attachAPIBase;
  std::string attachAPIToken;
  std::string attachSocket;
  client::Config attachConfig;
  // The runtime profile the live connection came from: the one the start
  // configuration was made from, then each switch's; empty for none.
  std::string attachProfile;
  int64_t spinnerFrame = 0;
  bool spinnerRunning = false;
  timelineViewMode timelineView = timelineViewFull;
  int64_t sidebarTitleOffset = 0;
  std::string sidebarMarqueeKey;
  // The epoch (a default time point) means unset.
  std::chrono::steady_clock::time_point stopConfirmUntil{};
  // The monotonic clock the shell's time windows read; tests set their own.
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  protocol::AuthTokenStatus authTokenStatus;
  bool authTokenLoading = false;
  std::string authTokenRevealed;
  bool authTokenConfirming = false;
  std::string updatePanelVersion;
  std::string updatePanelReport;
  std::string updatePanelApply;
  int64_t updatePanelOffset = 0;
  bool updatePanelBusy = false;
  client::UpdateCheckResult updateLastResult;
  bool updateHasResult = false;
  // Derived from sessions and chains, and built again when they change
  // (conversations.h reads it).
  mutable conversationIndex conversations;
  // The chain in view's rendered units, kept between re-renders.
  timelineRenderCache timelineCache;
  // The activity panel's rows of the chain in view, kept between frames
  // (activity_panel.h reads them).
  mutable activityRowCache activityRows;
  // A timelineSliceMsg is on its way.
  bool timelineSliceQueued = false;
  // Chains that got nodes while a message was being sent: their own events
  // say whether they work, not the send's result.
  std::set<std::string> sendEventChains;
};

// Waits for the next pushed event of transport and yields it as an eventMsg,
// or a disconnectedMsg once the event channel is closed and empty. Both carry
// transport as their source.
term::Cmd waitEventCmd(std::shared_ptr<client::Transport> transport);

// The eventMsg of a response pushed over `source`, its event decoded.
eventMsg pushedEventMsg(protocol::Response&& pushed, std::shared_ptr<client::Transport> source);

// The spinner's glyph for the current frame.
std::string_view spinnerGlyph(const Model& m);

// Whether a message from `source` belongs to the connection the state holds
// now; messages of a replaced transport are ignored.
bool isCurrentTransport(const Model& m, const std::shared_ptr<client::Transport>& source);

// The runtime's lists from its hello snapshot: sessions, chains, the
// catalog and the workspace context, as at start and after a switch.
void takeHelloLists(Model& m, const protocol::HelloResult& hello);

}  // namespace ozmira::tui
