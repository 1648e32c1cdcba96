// What the operator does with one slot's client: the remote view, the system information
// and reports, and marking it as an unmanaged switch; and the switch summary of all
// servers. Each returns "" or the error shown.
#pragma once

#include <string>
#include <vector>

#include "netboot/switch_list.h"

// The "Maximum Remote Width" choice (menu 10500 screen width, 10501 to 10505 fixed widths).
std::string SetRemoteWidthChoice(int id);
// The viewer's arguments after the program for a running client: "-scale=%.0lf" (the
// largest 5 % step from 100 down at which the client's screen fits `limit`, at least 400
// pixels) when its screen width is known, then the address.
std::vector<std::string> RemoteViewArguments(const std::string& ip, int client_width, int limit);
// Starts VNC_VIEWER of config/hosts.ini for the slot's client, without waiting for it.
// `screen_width` is the operator's screen (0 unknown).
std::string RemoteView(const std::string& ip, int screen_width);

// "System Information": the client's makor XML of this month or the previous one.
std::string OpenSystemInformation(const std::string& ip);
// "View Report": the client's report of type "pdf", "xml" or "csv".
std::string OpenSystemReport(const std::string& ip, const std::string& type);

// "Mark as UNMANAGED SWITCH" for a client that is not connected.
std::string MarkUnmanagedSwitch(const std::string& ip);
// One switch's line of the summary (`up`: it answered a ping).
std::string SwitchSummaryLine(const SwitchRecord& sw, const Ipv4Octets& server, bool up);
// "Temp/SwitchSummary.txt" for every server, opened for the operator.
std::string SwitchSummary();
