/*
 * Turns an errno value into an Error, marking ENOENT as NotExist so callers can recognise a
 * missing file.
 */
#include "base/error.h"

#include <cerrno>
#include <cstring>

namespace ozmira::base {

Error errnoError(std::string_view context, int errnum) {
  std::string text(context);
  if (!text.empty()) text += ": ";
  text += std::strerror(errnum);
  ErrorKind kind = errnum == ENOENT ? ErrorKind::NotExist : ErrorKind::Other;
  return Error(std::move(text), kind, errnum);
}

}  // namespace ozmira::base
