/*
 * Writes a client-link detail line only when the current log level reaches `level`.
 */
#include "clientlink/session.h"

#include "foundation/log.h"

void LinkLog(int level, const std::string& text, int stamped) {
  if (LogLevel() >= level) WriteLog(text, stamped);
}
