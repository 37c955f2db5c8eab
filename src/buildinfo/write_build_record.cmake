# Writes the header that records this build's identity, touching it only
# when its content changes, so that nothing rebuilds for an unchanged tree.
#
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> [-DGIT=<git>]
#         [-DVERSION=<text>] [-DCOMMIT=<text>] [-DBUILD_TIME=<text>]
#         -P write_build_record.cmake
#
# Without git, or when SOURCE_DIR is not the top of a git work tree, the
# header records no revision and the build keeps its defaults.

function(c_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(git out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT} -C ${SOURCE_DIR} ${ARGN}
    OUTPUT_VARIABLE output RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(output "")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

set(recorded false)
set(revision "")
set(revision_time "")
set(modified "")
if(GIT)
  # A tree inside someone else's repository is no repository of ours.
  git(top rev-parse --show-toplevel)
  if(top)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(top AND top STREQUAL source)
    git(revision rev-parse HEAD)
  endif()
  if(revision)
    set(recorded true)
    git(revision_time log -1 --format=%cd --date=format-local:%Y-%m-%dT%H:%M:%SZ HEAD)
    git(changes status --porcelain)
    if(changes)
      set(modified true)
    else()
      set(modified false)
    endif()
  endif()
endif()

c_string(version "${VERSION}")
c_string(commit "${COMMIT}")
c_string(build_time "${BUILD_TIME}")
c_string(revision "${revision}")
c_string(revision_time "${revision_time}")
c_string(modified "${modified}")
set(content "// Written by write_build_record.cmake: the identity of this build.
#pragma once

namespace ozmira::buildinfo::generated {

// Texts the build was configured with.
inline constexpr char kVersion[] = ${version};
inline constexpr char kCommit[] = ${commit};
inline constexpr char kBuildTime[] = ${build_time};

// What git said of the source tree.
inline constexpr bool kHasRecord = ${recorded};
inline constexpr char kRevision[] = ${revision};
inline constexpr char kRevisionTime[] = ${revision_time};
inline constexpr char kModified[] = ${modified};

}  // namespace ozmira::buildinfo::generated
")
file(WRITE "${OUTPUT}.new" "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
