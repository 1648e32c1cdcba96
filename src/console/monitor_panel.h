// The system monitor in the console: its model for GET /api/panel?name=monitor and its
// commands, its event stream at /api/monitor/events, and the monitor menu's commands.
#pragma once

void RegisterMonitorPanel();
