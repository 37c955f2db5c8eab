#pragma once

// Groups of tools and runs of thoughts drawn member by member, so a unit
// that grows (a call joining the group, a thought joining the run), that
// changes in one member (a result arriving, a member toggled or focused)
// or that shows a new spinner frame renders only the members that changed.
//
// Beside a unit's lines the render keeps what each member drew: the stamps
// of its nodes, how many lines and hits it drew and, while it runs, where
// its rows show the spinner glyph. The next render of the unit copies the
// rows of members whose nodes are the same and whose keys' expansion and
// focus did not change, swaps the glyph in place where the old and the new
// one are both spinner frames, and renders only the rest; the group's
// header is built from facts kept per member (key, label, status, the
// summary of the members it describes) and is itself only re-glyphed when
// no member changed. The lines are always those renderTimelineUnit gives
// for the materialised unit.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/packed_lines.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/tool_groups.h"
#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

class timelineMemberRows {
 public:
  // Whether the unit is drawn member by member: a run of thoughts, or a
  // group of two members or more.
  static bool drawsByMember(const timelineUnitPlan::unit& unit);

  struct drawn {
    packedTimelineLines lines;
    std::shared_ptr<const timelineMemberRows> rows;
  };
  // What the unit's members draw. `previous` and `previousLines` (either
  // may be null) are what the last render drew for a unit, valid for that
  // render's expansion, focus and glyph; `changedKeys` holds the keys whose
  // expansion or focus changed since.
  static drawn render(const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit,
                      const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps, int width,
                      const std::map<std::string, bool>& expanded, std::string_view focusKey, std::string_view glyph,
                      const timelineMemberRows* previous, const packedTimelineLines* previousLines,
                      const std::vector<std::string>& changedKeys);

 private:
  struct member {
    uint64_t first = 0, second = 0;  // stamps: call and result, or the node and 0
    uint32_t lines = 0;              // rows drawn; none while the group is closed
    uint32_t hits = 0;
    int32_t glyphAt = -1;         // byte of the glyph in the first row, -1 for none
    int32_t waitingGlyphAt = -1;  // in the last row
    bool system = false;          // a completion in a group
    bool leading = false;         // the first thought of its run
  };

  static drawn renderGroup(const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit,
                           const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps, int width,
                           const std::map<std::string, bool>& expanded, std::string_view focusKey,
                           std::string_view glyph, const timelineMemberRows* previous,
                           const packedTimelineLines* previousLines, const std::vector<std::string>& changedKeys);
  static drawn renderThoughts(const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit,
                              const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps,
                              int width, const timelineMemberRows* previous, const packedTimelineLines* previousLines);
  // For each member, the index of the previous render's member with the
  // same nodes, or -1.
  static std::vector<int32_t> matchMembers(const std::vector<member>& members, const timelineMemberRows* previous);

  int width_ = 0;
  bool thoughts_ = false;
  bool open_ = false;  // a group whose members drew their rows
  std::string glyph_;
  int32_t headerGlyphAt_ = -1;
  std::vector<member> members_;
  // A group's, one per member; shared with the next render while no
  // member changes.
  std::shared_ptr<const std::vector<timelineGroupMember>> facts_;
};

}  // namespace ozmira::tui
