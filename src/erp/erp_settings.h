// The ERP settings of "Config/erp.ini" in the override folder (which ERP the bench reports
// to, its address and account, the script stages) and the working configuration the server
// derives from it at start-up and when the operator saves with the default box ticked.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// ERP types: the position of the kind in the kind list; -1 is no ERP.
enum ErpType {
  kErpNone = -1,
  kErpScriptApi = 0,
  kErpMakor = 1,
  kErpRazor = 2,
  kErpAuditBench = 3,
  kErpIqReseller = 4,
  kErpCycleLution = 5,
  kErpFtp = 6,
  kErpHttpPost = 7,
  kErpCustom = 8,
};
constexpr int kErpKindCount = 10;  // the nine kinds and "-- NO ERP --"
constexpr int kScriptStageCount = 6;

// "Script API", "Makor", ... "-- NO ERP --", in type order.
const std::array<std::string, kErpKindCount>& ErpKindNames();

// Characters a record field keeps (its 64- or 260-byte field less the terminator).
constexpr size_t kErpFieldCapacity = 63;
constexpr size_t kErpScriptCapacity = 259;

// One kind's record (capacities: 64 each, SCRIPT 260).
struct ErpRecord {
  std::string name, url, user, password, misc, format, script;
};

// The whole file: [ERP] and one record per kind, in list order.
struct ErpFile {
  std::string default_name;
  int override_option = 0;
  std::array<int, kScriptStageCount> stages = {0, 1, 0, 1, 1, 1};
  std::array<ErpRecord, kErpKindCount> records;  // name filled from ErpKindNames()
};

// Reads an erp.ini text; keys absent keep the defaults above.
ErpFile ParseErpFile(const std::string& text);
// The file's bytes, every line ending in a blank before CR LF.
std::string FormatErpFile(const ErpFile& file);
// "<override>/Config/erp.ini" as a path text.
std::string ErpFilePath();
// The file as the settings window opens it: the defaults when it is missing or empty.
ErpFile LoadErpFile();
// Writes the whole file (atomically, CR LF); false when it could not be written.
bool SaveErpFile(const ErpFile& file);
// A Custom command line as it is saved: " <DEVICE_XML>" appended unless it holds it already.
std::string WithDeviceXmlPlaceholder(const std::string& command_line);

// What the other ERP parts work with.
struct ErpWorking {
  int type = kErpNone;
  ErpRecord current;  // the record DEFAULT names
  int override_option = 0;
  std::array<int, kScriptStageCount> stages = {0, 1, 0, 1, 1, 1};
  // HTTP POST and Script API
  std::string http_url, http_user, http_password, script_file, xml_format;
  // Makor
  std::string makor_url, makor_user, makor_password;
  int makor_override = 0;
  int makor_api_version = 1;
  // Plain FTP ("Host:Port", port 21 when absent) and the Razor account
  std::string ftp_host;
  int ftp_port = 21;
  std::string ftp_user, ftp_password, ftp_folder;
  std::string razor_user, razor_password;
};

// The configuration in force (a snapshot; never null).
std::shared_ptr<const ErpWorking> GetErpWorking();
void SetErpWorking(std::shared_ptr<const ErpWorking> working);

// Outcome of the Makor wrapper configuration (result code and its message).
struct MakorSetup {
  int result = 0;
  std::string message;
};

// Derives the working values of `file` on top of `previous` (a DEFAULT naming no kind keeps
// the previous type). With Makor selected, configures the wrapper and returns its outcome
// (logged; shown in a "Makor API Status" box when `show_box`).
ErpWorking ConfigureERP(const ErpFile& file, const ErpWorking& previous, bool show_box, MakorSetup* makor = nullptr);

// Start-up: reads erp.ini (a missing or empty file changes nothing), configures and logs.
void LoadERPSettings();
