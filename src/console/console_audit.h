// The audit trail of the console: one "AUDIT:" line in the server log per login, failure,
// lockout, logout, idle end, refused request and operators change. Never a password or hash.
#pragma once

#include <string>

// Logs "AUDIT: <event> operator \"<name>\" from <address>[: <detail>]\n". Control
// characters, quotes and backslashes in the texts are shown as "?" (a name comes from the
// request as typed), and each text is cut at 80 bytes.
void WriteAudit(const std::string& event, const std::string& name, const std::string& address,
                const std::string& detail = {});
