// Where ERP material lives: client-named files under the override folder, and the Razor
// FTP server of config/hosts.ini.
#pragma once

#include <optional>
#include <string>

#include "erp/ftp_client.h"

// The override folder on the file system (the server folder when there is none).
std::string ErpBaseFolder();

// A client's XML or status path, relative to the override folder or absolute with the
// override folder in front, resolved on the file system. Nothing (logged) when it would leave
// the override folder.
std::optional<std::string> ErpFileUnderOverride(const std::string& path);

// Whether a client's key or name can be used as one file-name part as it is.
bool IsPlainErpName(const std::string& name);

// The Razor server: RAZOR_FTP "host[:port]" (port 2121 when absent) with the Razor account.
// Nothing (logged) when RAZOR_FTP is not configured.
std::optional<FtpServer> RazorServer();
