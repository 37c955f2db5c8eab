#pragma once

namespace ozmira::base {

// While one lives, every free merges its block with its free neighbours at
// once. glibc otherwise keeps small freed blocks aside and merges all it
// kept in one go, at some later allocation or free: after freeing tens of
// thousands of small blocks, that one call takes tens of milliseconds in
// whatever frame it falls. Hold one around freeing in bulk, so the cost is
// paid block by block, where the caller's clock sees it.
class freeingInBulk {
 public:
  freeingInBulk();
  ~freeingInBulk();
  freeingInBulk(const freeingInBulk&) = delete;
  freeingInBulk& operator=(const freeingInBulk&) = delete;
};

}  // namespace ozmira::base
