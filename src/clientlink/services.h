// What the client link asks of the subsystems that do the work behind its commands
// (labels, reports, the deferred queue, database, ERP, network boot, monitor, list view,
// drivers, the test web server). Each entry's default answers as a command answers when
// that work is unavailable; the program replaces the entries as the subsystems come in.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Item types of the deferred queue that client uploads go to.
enum class DeferredItem { kPrintReports, kDbOemFile, kMakorStatus, kMakorXml, kHttpPost, kExecute, kMarketQuery };
const char* DeferredItemName(DeferredItem type);

// ERP in use: Makor and Razor answer the erasure-method and instruction look-ups; any other
// selected ERP is kOther.
enum class ErpKind { kNone, kMakor, kRazor, kOther };

// One device of a HB_PARSE_SYSTEM_DEVICES list: the lookup fills the last three fields.
struct DeviceEntry {
  std::string hardware_id;  // at most 259 characters
  std::string driver_path;  // at most 259 characters
  int class_index = 0;
  int found = 0;
};

// A client's screen snapshot as the monitor stores it (HB_SEND_SNAPSHOT).
struct SnapshotUpdate {
  std::string address;       // the client's IPv4 address
  std::string first_text;    // 63 characters at most
  std::string second_text;   // 63 characters at most
  std::string status_text;
  int first_number = 0;
  int second_number = 0;
  std::string picture_header;  // 40-byte bitmap information header; empty: no valid picture
  std::string pixels;
};

// One system waiting for its web-based test results (HB_WAIT_FOR_TESTING).
struct WaitForTestingEntry {
  std::string serial;       // 127 characters at most
  std::string folder;       // the system's log folder, relative to the server folder
  std::string third_text;
  int device_count = 0;     // 0 to 4
  std::string devices[4];   // device serial numbers, 63 characters at most
  std::string mic, spk, webcam;  // 47 characters at most
  int results_complete = 0;
};

struct ClientLinkServices {
  // Deferred queue: adds an item (type, key, text, data). False when it was not queued.
  std::function<bool(DeferredItem, const std::string&, const std::string&, const std::string&)> queue_deferred;
  // Label printing: folder (override-folder text form), label file name, command, copies.
  std::function<void(const std::string&, const std::string&, int, int)> print_label;
  // Network boot: suspends booting of the first server's client with this MAC until the
  // given time, and logs it. False when no client has that MAC.
  std::function<bool(const unsigned char*, std::time_t)> suspend_pxe;
  // Database profile: the current default profile path, a switch to another profile, and
  // the configuration text of the profile in force.
  std::function<std::string()> database_profile_path;
  std::function<void(const std::string&)> load_database_profile;
  std::function<std::string()> database_config_text;
  // Runs a query on the remote database and returns its answer ("" when none).
  std::function<std::string(const std::string&, const std::string&)> run_database_query;
  // ERP: the ERP in use; the Makor wrapper run (run name, command line, expected text,
  // failure text, output) giving its result code; the Razor method look-up; the fetch of
  // an instruction file into the override folder's Instructions folder (true when the fetch
  // worked; the name is emptied when the download itself failed).
  std::function<ErpKind()> erp_kind;
  std::function<int(const std::string&, const std::string&, const std::string&, const std::string&, std::string&)>
      run_makor_wrapper;
  std::function<std::string(const std::string&)> razor_erasure_method;
  std::function<bool(std::string&)> fetch_instruction_file;
  // List view: adds or updates the system of a settings-form record (key, record) and
  // returns the text of commands waiting for that client.
  std::function<std::string(const std::string&, const std::string&)> listview_update;
  // Drivers: fills the driver fields of the devices of the client with this key (its serial,
  // for the driver panel's device list; architecture bits, OS bits); shows a key in the
  // driver panel's search field.
  std::function<void(const std::string&, std::vector<DeviceEntry>&, int, int)> driver_lookup;
  std::function<void(const std::string&)> show_driver_search;
  // Monitor: whether a network-boot client with this address is active, and the store of
  // its snapshot (texts, counters and picture) under the monitor's lock.
  std::function<bool(const std::string&)> snapshot_client_known;
  std::function<void(const SnapshotUpdate&)> store_snapshot;
  // Test web server: downloads a document (address path) whole into the text, true only for
  // a whole document of status 200; takes a JSON value; asks for a document's deletion.
  std::function<bool(const std::string&, std::string&)> download_test_document;
  std::function<std::string(const std::string&, const std::string&)> json_value;
  std::function<void(const std::string&)> delete_test_document;
  std::function<std::string()> test_web_account;  // the account folder of both paths
  std::function<std::string()> test_web_access_word;
  // Reports: the automatic system report of a system whose results arrived, and the same
  // report asked for at once by HB_CREATE_PDF (no results given).
  std::function<void(const WaitForTestingEntry&)> generate_system_report;
  std::function<void(const WaitForTestingEntry&)> create_pdf;
  // Status line: the selected network-boot server's status text and its two further texts;
  // the Chromebook endpoint's address while it runs ("" when it does not).
  std::function<std::vector<std::string>()> network_boot_status_texts;
  std::function<std::string()> chromebook_server_address;

  ClientLinkServices();
};

// The services in force. Replace entries before the client link starts.
ClientLinkServices& GetClientLinkServices();
