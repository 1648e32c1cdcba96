/*
 * Formats console audit events as single server-log lines, passing every caller-supplied text
 * through Printable before it joins the line.
 */
#include "console/console_audit.h"

#include "foundation/log.h"

namespace {

std::string Printable(const std::string& text) {
  std::string out = text.substr(0, 80);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Quotes and backslashes become "?" as well as control bytes, so a typed name cannot close its
    // quotes early; "x\ny" logs as "x?y".
    if (u < 0x20 || u == 0x7F || c == '"' || c == '\\') c = '?';
  }
  return out;
}

}  // namespace

void WriteAudit(const std::string& event, const std::string& name, const std::string& address,
                const std::string& detail) {
  std::string line = "AUDIT: " + Printable(event) + " operator \"" + Printable(name) + "\" from " + Printable(address);
  if (!detail.empty()) line += ": " + Printable(detail);
  WriteLog(line + "\n", 1);
}
