// The narrow interface through which start-up, mode changes and shutdown reach the other
// subsystems. Each subsystem fills its entries when the program is put together; an entry
// left as it is answers what start-up does when that work is unavailable (nothing, not
// running, nothing in progress).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/service.h"

struct Parts {
  // System monitor: drawing objects, layout records, marker, drawing and broadcast threads.
  std::function<void()> create_monitor_objects = [] {};
  std::function<void()> clear_monitor_layouts = [] {};
  std::function<void()> start_monitor_marker_thread = [] {};
  std::function<void()> start_monitor_drawing_thread = [] {};
  std::function<void()> start_broadcast_listeners = [] {};

  // Software updates: "config\Updates.ini", the notice check and its window.
  std::function<void()> load_updates_settings = [] {};
  std::function<bool()> check_notice_file = [] { return false; };  // true: updates offered
  std::function<void()> open_updates_window = [] {};
  std::function<void()> start_notice_thread = [] {};

  // Network boot: first-run setup, settings, DHCP servers, TFTP cache, status texts.
  std::function<void()> network_boot_setup = [] {};
  std::function<void()> load_network_boot_settings = [] {};
  std::function<void()> save_network_boot_settings = [] {};
  std::function<bool()> dhcp_autostart = [] { return false; };
  std::function<void(bool)> dhcp_set_autostart_and_running = [](bool) {};
  std::function<void()> dhcp_start = [] {};
  std::function<void()> start_client_list_refresher = [] {};
  std::function<void()> release_tftp_cache = [] {};  // stops transfers before it frees
  std::function<void()> reload_tftp_cache = [] {};   // reads the boot files again after updates
  std::function<void(const std::string&)> set_network_boot_status = [](const std::string&) {};

  // Client link: network layer, supervisor and sessions, wait-for-testing poller.
  std::function<void()> talksock_testbind_port = [] {};
  std::function<void()> start_socket_master = [] {};
  std::function<void()> start_wait_for_testing = [] {};
  std::function<void()> shutdown_sessions = [] {};   // per-port graceful or forced close
  std::function<void()> close_socket_table = [] {};

  // ERP settings, driver database, labels, deferred queue, operators, Internet test.
  std::function<void()> load_erp_settings = [] {};
  std::function<void()> load_driver_database = [] {};
  std::function<void()> fill_driver_lists = [] {};
  std::function<void()> start_label_thread = [] {};
  std::function<void()> start_deferred_processor = [] {};
  std::function<void()> load_operators = [] {};
  std::function<bool()> test_internet_connection = [] { return false; };

  // Chromebook and Apple endpoint.
  std::function<int()> devices_in_progress = [] { return 0; };
  std::function<bool()> endpoint_running = [] { return false; };
  std::function<void(int)> start_endpoint = [](int) {};
  std::function<void()> stop_endpoint = [] {};
  std::function<void()> release_endpoint = [] {};

  // Console panels, created in order at start-up (name of the panel).
  std::function<void(const std::string&)> create_panel = [](const std::string&) {};
  std::function<void(int)> select_panel = [](int) {};

  // Client profiles: the clients' local file, rewritten when location data or prompts change.
  std::function<void()> save_local_client_ini = [] {};

  // Long-running work stopped at exit, producers first.
  std::vector<Service*> services;
};

Parts& GetParts();
// Puts `service` on the list stopped at exit, once however often its subsystem registers:
// before `before` when that is listed, else last.
void AddService(Parts& parts, Service& service, Service* before = nullptr);
