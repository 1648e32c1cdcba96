/*
 * Receives a client's generic buffer and runs the step its command needs. Sock_GetGenericBuffer
 * reads the key, the announced size and the data from the session's link, takes an intake record
 * for the key and command, and hands everything to RunStep. RunStep picks one handler per command;
 * the handlers parse with the intake_parse functions, call the ClientLinkServices callbacks and
 * answer with AcknowledgeUpload and SpeakText. Work that outlives the exchange goes to the
 * deferred queue, stored before the client is acknowledged. ReceiveGenericFile runs the snapshot
 * exchange on its own, receiving everything before it hands the update to the service.
 */
#include "clientlink/generic_buffer.h"

#include <sstream>

#include "clientlink/commands.h"
#include "clientlink/file_op.h"
#include "clientlink/frame.h"
#include "clientlink/intake_parse.h"
#include "clientlink/intake_ring.h"
#include "clientlink/link_metrics.h"
#include "clientlink/services.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "foundation/template_paths.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

// Receive caps for the snapshot status line, the block read and dropped after the sizes, and the
// picture header.
constexpr size_t kStatusLineCapacity = 512;
constexpr size_t kUnusedBlockSize = 24;
constexpr size_t kPictureHeaderCapacity = 50;

// Text before the first NUL; the whole data when it holds none.
std::string TextOf(const std::string& data) { return data.substr(0, data.find('\0')); }

// A client text used as one file-name part: refused when the cleaner would change it.
bool SafeNamePart(const std::string& name) { return !name.empty() && fs::CleanNamePart(name) == name; }

// The override folder resolved, used as the base that client folders must stay under.
std::string OverrideBase() { return fs::Resolve(State().override_folder); }

ClientLinkServices& Services() { return GetClientLinkServices(); }

void Queue(DeferredItem type, const std::string& key, const std::string& data) {
  Services().queue_deferred(type, key, "", data);
}

void PrintLabel(const std::string& data, int command) {
  // The folder must resolve under the override base and the file must be a plain name; an empty
  // file name, as from a path with no separator, is let through.
  LabelRequest request = ParseLabelRequest(data);
  const std::string& override_folder = State().override_folder;
  if (override_folder.empty() || !fs::ResolveUnder(OverrideBase(), request.folder) ||
      (!request.file.empty() && !SafeNamePart(request.file))) {
    WriteLogF(1, "HB_PRINT_LABEL: label path refused: %s\n", TextOf(data).c_str());
    return;
  }
  // The path passed on joins the override folder as configured and the client's folder with a
  // backslash: "X" and "lbl" give "X\lbl".
  Services().print_label(FormatText("%s\\%s", override_folder.c_str(), request.folder.c_str()), request.file, command,
                         request.copies);
}

void DatabaseUpload(Session& s, const std::string& key, const std::string& data) {
  // The upload is acknowledged before it is checked; only the later "0000" reply tells whether it
  // was stored.
  AcknowledgeUpload(s.link);
  std::string text = TextOf(data);
  // The client counts its buffer delivered on "0000": it is stored before that goes out.
  if (!key.empty() && !text.empty()) {
    LinkLog(1, "  HB_DATABASE_UPLOAD\n");
    LinkLog(1, text);
    // The whole data is queued, not only its text before the first NUL.
    Queue(DeferredItem::kDbOemFile, key, data);
  } else {
    WriteLog("HB_DATABASE_UPLOAD: Bad Database buffer!\n", 0);
  }
  SpeakText(s.link, "0000");
}

void ParseSystemDevices(Session& s, const std::string& key, const std::string& data, const IntakeTicket& ticket) {
  AcknowledgeUpload(s.link);
  LinkLog(1, "\n\n----- DRIVER BUFFER SENT -----\n");
  LinkLog(1, TextOf(data));
  LinkLog(1, "\n--------------------------------------\n\n\n");

  DeviceRequest request = ParseDeviceRequest(data);
  Services().show_driver_search(key);

  ServerSettings settings = GetServerSettings();
  // Only inject type 0 with runtime injection on, or type 1 with image injection on, looks drivers
  // up; any other type skips the lookup.
  bool look_up = (request.inject_type == 0 && settings.drivers_runtime) ||
                 (request.inject_type == 1 && settings.drivers_image);
  if (look_up) {
    // The panel names the client by its serial; a request without one by its key.
    const std::string& serial = request.serial.empty() ? key : request.serial;
    Services().driver_lookup(serial, request.devices, request.architecture_bits, request.os_bits);
  } else {
    SetIntakeStatus(ticket, kIntakeNoList);
    LinkLog(1, FormatText("Skipping driver lookup.  Type = %d, InjectDriver_runtime = %d, InjectDriver_image = %d\n",
                          request.inject_type, settings.drivers_runtime, settings.drivers_image));
  }

  // A shared pointer, because the same text goes to the intake record and out on the link.
  auto list = std::make_shared<const std::string>(BuildDriverListText(request.devices));
  LinkLog(1, "\n\n----- DRIVER BUFFER RETURNED -----\n" + *list + "\n--------------------------------------\n\n\n");
  SetIntakeResult(ticket, list);
  // A list that could not be delivered stays in the ring for HB_GET_DRIVER_LIST.
  if (SpeakText(s.link, std::to_string(list->size())) >= 0 && SpeakText(s.link, *list) >= 0) {
    // The length goes first, then the list, and the record is cleared only when both were sent.
    ClearIntakeRecord(ticket);
  }
}

void GetDatabaseConfig(Session& s, const std::string& data) {
  std::string text = TextOf(data);
  // Only the first word of the text names the profile.
  std::string name = text.substr(0, text.find_first_of(" \t\r\n"));
  if (!SafeNamePart(name)) {
    WriteLogF(1, "HB_GET_DATABASE_CONFIG: profile name refused: %s\n", text.c_str());
    AcknowledgeUpload(s.link);
    SpeakText(s.link, "FAILED!");
    return;
  }
  LinkLog(1, "  HB_GET_DATABASE_CONFIG\n");
  LinkLog(1, text);
  // The profile is loaded only when its name differs, ignoring case, from the loaded one's.
  if (!fs::EqualsIgnoreCase(ProfileNameOf(Services().database_profile_path()), name)) {
    Services().load_database_profile(FormatText("%s%s\\%s.ini", State().override_folder.c_str(), "Database", name.c_str()));
  }
  AcknowledgeUpload(s.link);
  Sleep(200);
  std::string config = Services().database_config_text();
  Sleep(200);
  // The announced length is one more than the text: a 10-byte config announces 11. The text
  // follows only when the length went out.
  if (SpeakText(s.link, std::to_string(config.size() + 1)) >= 0) SpeakText(s.link, config);
}

void GetDatabaseField(Session& s, const std::string& data) {
  std::optional<ProfileQuery> request = SplitProfileQuery(data);
  // A request with no colon gets "ERROR" and nothing more; no acknowledgement is sent on either
  // path.
  if (!request) {
    SpeakText(s.link, "ERROR");
    return;
  }
  std::string profile = TrimmedText(request->profile);
  // Only white space leaves the query: its quotes and semicolons belong to the SQL.
  std::string query = TrimWhiteSpace(request->query);
  LinkLog(1, "\nHB_GET_DATABASE_FIELD\n");
  LinkLog(1, FormatText("DB Config : %s\n", profile.c_str()));
  LinkLog(1, FormatText("Query : %s \n", query.c_str()));
  std::string answer = Services().run_database_query(profile, query);
  // The answer is cut to the request's size plus nine bytes: a 20-byte request allows 29 bytes
  // back.
  if (answer.size() > data.size() + 9) answer.resize(data.size() + 9);
  SpeakText(s.link, answer);
  LinkLog(1, FormatText("Result : %s \n\n", answer.c_str()));
}

// Sends nothing to the client and drops the query's result.
void ExecuteQuery(const std::string& data) {
  std::optional<ProfileQuery> request = SplitProfileQuery(data);
  if (!request) return;
  // The profile is cut at its first white space; the query is passed untrimmed.
  std::string profile = request->profile.substr(0, request->profile.find_first_of(" \t\r\n"));
  LinkLog(1, "  HB_EXECUTE_QUERY\n");
  LinkLog(1, TextOf(data));
  Services().run_database_query(profile, request->query);
}

void ErpErasureMethod(Session& s, const std::string& key, const std::string& data) {
  AcknowledgeUpload(s.link);
  LinkLog(1, "  HB_GET_ERP_ERASURE_METHOD \n");
  // "-1" stays the answer for kNone, kOther and a refused key.
  std::string answer = "-1";
  int result = -1;
  switch (Services().erp_kind()) {
    case ErpKind::kMakor: {
      // The key names the wrapper's batch file: it must be a plain name.
      if (!SafeNamePart(key)) {
        WriteLogF(1, "HB_GET_ERP_ERASURE_METHOD: run name refused: %s\n", key.c_str());
        break;
      }
      std::string output;
      result = Services().run_makor_wrapper(key, TextOf(data), "", "No wipes found", output);
      std::optional<std::string> method;
      // A method is sought only when the wrapper returned 1 with output; otherwise the answer is
      // the number itself, so a result of 0 sends "0".
      if (result == 1 && !output.empty()) method = ExtractMakorMethod(output);
      answer = method ? *method : std::to_string(result);
      break;
    }
    case ErpKind::kRazor:
      answer = Services().razor_erasure_method(TextOf(data));
      break;
    case ErpKind::kNone:
    case ErpKind::kOther:
      break;
  }
  SpeakText(s.link, answer);
  // result is -1 for every kind other than kMakor, so a Razor answer still logs -1.
  LinkLog(1, FormatText("  Method %d\n", result));
}

void ErpSystemInstructions(Session& s, const std::string& key) {
  AcknowledgeUpload(s.link);
  LinkLog(1, "  HB_GET_ERP_SYSTEM_INSTRUCTIONS \n");
  // The name is built and logged before the key is checked, and a refused key gets the same empty
  // reply as a missing file.
  std::string name = FormatText("%s_instruction.xml", key.c_str());
  LinkLog(1, "Looking for Instruction File : " + name);
  if (SafeNamePart(key) && Services().fetch_instruction_file(name)) {
    LinkLog(1, " ... Found!!!\n");
    SpeakText(s.link, name);
  } else {
    LinkLog(1, " ... NOT Found!!!\n");
    SpeakText(s.link, "");
  }
}

// The acknowledgement tells the client its work is safe: the entry is stored first.
void QueueThenAck(Session& s, DeferredItem type, const char* line, const std::string& key, const std::string& data) {
  LinkLog(1, line);
  Queue(type, key, data);
  AcknowledgeUpload(s.link);
}

// HB_PRINT_REPORT, HB_PRINT_LABEL, HB_FILE_OP and HB_EXECUTE_QUERY send the client nothing; a
// command not listed here is received and then ignored.
void RunStep(Session& s, int command, const std::string& key, const std::string& data, const IntakeTicket& ticket) {
  switch (command) {
    case HB_PRINT_LABEL: PrintLabel(data, command); break;
    case HB_PRINT_REPORT: Queue(DeferredItem::kPrintReports, key, data); break;
    case HB_FILE_OP: FileOp(data); break;
    case HB_DATABASE_UPLOAD: DatabaseUpload(s, key, data); break;
    case HB_PARSE_SYSTEM_DEVICES: ParseSystemDevices(s, key, data, ticket); break;
    case HB_GET_DATABASE_CONFIG: GetDatabaseConfig(s, data); break;
    case HB_GET_DATABASE_FIELD: GetDatabaseField(s, data); break;
    case HB_EXECUTE_QUERY: ExecuteQuery(data); break;
    case HB_GET_ERP_ERASURE_METHOD: ErpErasureMethod(s, key, data); break;
    case HB_SEND_ERP_ERASURE_STATUS:
      QueueThenAck(s, DeferredItem::kMakorStatus, "  HB_SEND_ERP_ERASURE_STATUS \n", key, data);
      break;
    case HB_SEND_ERP_XML: QueueThenAck(s, DeferredItem::kMakorXml, "  HB_SEND_ERP_XML \n", key, data); break;
    case HB_GET_ERP_SYSTEM_INSTRUCTIONS: ErpSystemInstructions(s, key); break;
    case HB_SEND_ERP_HTTP_POST:
      QueueThenAck(s, DeferredItem::kHttpPost, "  HB_SEND_ERP_HTTP_POST \n", key, data);
      break;
    case HB_LISTVIEW_UPDATE:
      AcknowledgeUpload(s.link);
      SpeakText(s.link, Services().listview_update(key, TextOf(data)));
      break;
    case HB_EXECUTE: QueueThenAck(s, DeferredItem::kExecute, "  HB_EXECUTE \n", key, data); break;
    default: break;
  }
}

}  // namespace

int Sock_GetGenericBuffer(Session& s, int command) {
  // These two commands skip both the "Receive Generic Buffer" line and the numbered level-2 steps.
  const bool traced = command != HB_FILE_OP && command != HB_LISTVIEW_UPDATE;
  auto trace = [traced](const std::string& text) {
    if (traced) LinkLog(2, text);
  };
  if (traced) LinkLog(1, "  Receive Generic Buffer\n");

  std::string key;
  // An empty key counts as a failure: the link is broken and -1 returned with no record taken.
  if (ListenText(s.link, key, kKeyCapacity) < 0 || key.empty()) {
    WriteLog("Sock_GetGenericBuffer - Could not recieve systemsn\n", 0);
    s.link.MarkBroken();
    return -1;
  }
  std::string size_text;
  // A failed size receive returns -1 before any record is taken.
  if (ListenText(s.link, size_text, kWordCapacity) < 0) return -1;
  std::optional<int64_t> size = ParseBufferSize(size_text);
  trace(FormatText("  1. Received Buffer Size : %s\n", size_text.c_str()));

  // The record is taken once key and size are read; from here every path returns its index.
  IntakeTicket ticket = TakeIntakeRecord(key, command);
  if (!size) {
    WriteLog("Sock_GetGenericBuffer - Could not allocate buffer\n  Returning here may lock things up for a bit!\n\n", 1);
    s.link.MarkBroken();
    return ticket.index;
  }
  trace("  2. Memory Allocated\n");

  std::string data;
  int received = Listen(s.link, data, static_cast<size_t>(*size));
  // received is tested first, so data[0] is read only once something arrived.
  bool empty = received <= 0 || data[0] == '\0';
  // An empty database record still gets its answer, so that the client is not left waiting.
  if (received < 0 || (empty && command != HB_DATABASE_UPLOAD)) {
    WriteLog("Sock_GetGenericBuffer - Socket error on receiving Generic Buffer\n", 1);
    return ticket.index;
  }
  trace("  3. Buffer Received\n");
  RunStep(s, command, key, data, ticket);
  return ticket.index;
}

// The acknowledgement is counted only when it went out.
int AcknowledgeUpload(Connection& link) {
  int sent = SendReplyCode(link, kReplyAck);
  if (sent >= 0) GetLinkMetrics().uploads_acknowledged.Add();
  return sent;
}

int ReceiveGenericFile(Session& s) {
  LinkLog(2, "  Receive Generic File\n");
  SnapshotUpdate update;
  std::string status_line;
  // Address, the two texts and the status line are read in this order; any failure returns 0 with
  // no reply.
  if (ListenText(s.link, update.address, kKeyCapacity) < 0 || ListenText(s.link, update.first_text, kKeyCapacity) < 0 ||
      ListenText(s.link, update.second_text, kKeyCapacity) < 0 ||
      ListenText(s.link, status_line, kStatusLineCapacity) < 0) {
    return 0;
  }
  SnapshotStatus status = ParseSnapshotStatus(status_line);
  update.status_text = status.text;
  update.first_number = status.first_number;
  update.second_number = status.second_number;
  // An unknown client ends the exchange before the sizes are read.
  if (!Services().snapshot_client_known(update.address)) return 0;

  // Everything is received before the monitor's lock is taken: a slow client must not hold it.
  std::string sizes_text;
  if (ListenText(s.link, sizes_text, kWordCapacity) < 0) return 0;
  long sizes[3] = {0, 0, 0};
  // Missing numbers stay 0, and only the third, the pixel byte count, is used: "10 20 3000"
  // receives 3000 pixel bytes.
  std::istringstream(sizes_text) >> sizes[0] >> sizes[1] >> sizes[2];
  LinkLog(2, FormatText("  1. Received Buffer Sizes : %ld,%ld,%ld\n", sizes[0], sizes[1], sizes[2]));
  // The count is checked before it sizes the receive.
  if (sizes[2] < 0 || sizes[2] > kMaxPayload) {
    WriteLogF(1, "ReceiveGenericFile - picture size refused: %ld\n", sizes[2]);
    s.link.MarkBroken();
    return 0;
  }
  LinkLog(2, "  2. Memory Allocated\n");
  std::string unused;
  if (Listen(s.link, unused, kUnusedBlockSize) < 0 || Listen(s.link, update.picture_header, kPictureHeaderCapacity) < 0 ||
      Listen(s.link, update.pixels, static_cast<size_t>(sizes[2])) < 0) {
    return 0;
  }
  LinkLog(2, "  3. Buffer Received\n");
  // The acknowledgement goes out before the header is checked; a bad header drops only the
  // picture, and the rest of the update is still stored.
  AcknowledgeUpload(s.link);
  if (!ValidPictureHeader(update.picture_header, update.pixels.size())) {
    update.picture_header.clear();
    update.pixels.clear();
  }
  Services().store_snapshot(update);
  LinkLog(2, "  4. Cleanup\n");
  return 1;
}
