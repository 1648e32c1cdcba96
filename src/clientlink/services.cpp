/*
 * Names deferred-queue item types and builds the default service table, in which every entry
 * answers as if its subsystem were absent. The table is a single lazily built instance, and its
 * entries are meant to be replaced before the client link starts.
 */
#include "clientlink/services.h"

#include "foundation/hosts.h"
#include "foundation/log.h"

// Every enumerator has a case. "?" is returned only for a value outside the enumeration.
const char* DeferredItemName(DeferredItem type) {
  switch (type) {
    case DeferredItem::kPrintReports: return "PRINT_REPORTS";
    case DeferredItem::kDbOemFile: return "DB_OEMFILE";
    case DeferredItem::kMakorStatus: return "MAKOR_STATUS";
    case DeferredItem::kMakorXml: return "MAKOR_XML";
    case DeferredItem::kHttpPost: return "HTTP_POST";
    case DeferredItem::kExecute: return "EXECUTE";
    case DeferredItem::kMarketQuery: return "MARKET_QUERY";
  }
  return "?";
}

ClientLinkServices::ClientLinkServices() {
  // Without a queue the upload cannot be kept: say so, so that nothing is lost silently.
  queue_deferred = [](DeferredItem type, const std::string& key, const std::string&, const std::string& data) {
    WriteLogF(1, "Deferred queue not available: %s item of %s (%zu bytes) not queued\n", DeferredItemName(type),
              key.c_str(), data.size());
    // False tells the caller that the item was not queued.
    return false;
  };
  // The label is logged as not printed, and the command and copies are ignored.
  print_label = [](const std::string& folder, const std::string& file, int, int) {
    WriteLogF(1, "Label printing not available: %s %s not printed\n", folder.c_str(), file.c_str());
  };
  // False here means no client was suspended.
  suspend_pxe = [](const unsigned char*, std::time_t) { return false; };
  database_profile_path = [] { return std::string(); };
  load_database_profile = [](const std::string&) {};
  database_config_text = [] { return std::string(); };
  run_database_query = [](const std::string&, const std::string&) { return std::string(); };
  erp_kind = [] { return ErpKind::kNone; };
  run_makor_wrapper = [](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string& output) {
    output.clear();
    // An output cleared and a result of -1 are what a caller sees when no wrapper can run.
    return -1;
  };
  // With no Razor backend, every look-up yields the text "-1".
  razor_erasure_method = [](const std::string&) { return std::string("-1"); };
  fetch_instruction_file = [](std::string&) { return false; };
  // "No Commands" is the text returned for a client with nothing waiting.
  listview_update = [](const std::string&, const std::string&) { return std::string("No Commands"); };
  driver_lookup = [](const std::string&, std::vector<DeviceEntry>&, int, int) {};
  show_driver_search = [](const std::string&) {};
  snapshot_client_known = [](const std::string&) { return false; };
  store_snapshot = [](const SnapshotUpdate&) {};
  download_test_document = [](const std::string&, std::string&) { return false; };
  json_value = [](const std::string&, const std::string&) { return std::string(); };
  delete_test_document = [](const std::string&) {};
  // Both entries read the hosts configuration at each call rather than copying it once.
  test_web_account = [] { return GetHosts().test_web_account; };
  test_web_access_word = [] { return GetHosts().test_web_access_word; };
  generate_system_report = [](const WaitForTestingEntry&) {};
  create_pdf = [](const WaitForTestingEntry& entry) {
    // Only the serial is logged, and no report file is produced.
    WriteLogF(1, "Report generation not available: no report made for system %s\n", entry.serial.c_str());
  };
  network_boot_status_texts = [] { return std::vector<std::string>(); };
  chromebook_server_address = [] { return std::string(); };
}

ClientLinkServices& GetClientLinkServices() {
  // A function-local static is built on the first call, and C++11 makes that construction
  // thread-safe.
  static ClientLinkServices services;
  return services;
}
