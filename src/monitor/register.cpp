#include "monitor/register.h"

#include "clientlink/services.h"
#include "foundation/chromebook_sessions.h"
#include "monitor/broadcast_listener.h"
#include "monitor/marker_thread.h"
#include "monitor/monitor.h"
#include "monitor/snapshot_store.h"
#include "netboot/netboot_hooks.h"

void RegisterMonitor(Parts& parts) {
  // The monitor's objects are what the other subsystems call: they exist before those start.
  parts.create_monitor_objects = [] {
    GetNetbootHooks().monitor_changed = [](const std::string& address) { GetMonitor().RecomputeAddress(address); };
    GetNetbootHooks().monitor_change_scan = [] { GetMonitor().ChangeScan(); };
    GetChromebookSessionHooks().changed = [] { GetMonitor().ChromebookSessionsChanged(); };
    ClientLinkServices& services = GetClientLinkServices();
    services.store_snapshot = [](const SnapshotUpdate& update) { StoreSnapshot(update); };
  };
  parts.clear_monitor_layouts = [] { GetMonitor().Clear(); };
  // Pages draw the slots themselves; what the drawing thread did for the window (recompute
  // and publish) is the marker thread's pass, so either start runs it. The current layout
  // is loaded at start, so that slots follow the client tables before a page asks.
  parts.start_monitor_marker_thread = [] { MonitorMarkerThread().Start(); };
  parts.start_monitor_drawing_thread = [] {
    GetMonitor().EnsureOpen();
    MonitorMarkerThread().Start();
  };
  parts.start_broadcast_listeners = [] { BroadcastListener().Start(); };
  AddService(parts, MonitorMarkerThread());
  AddService(parts, BroadcastListener());
}
