/*
 * Routes a received command number to a handler, which reads the command's further messages from
 * the session's connection and answers it. Most handlers stop at the first failed receive without
 * a reply, as Listen has already broken the connection. Many upload commands go to
 * Sock_GetGenericBuffer. For some of them the acknowledgement follows only if the connection is
 * still usable afterward.
 */
#include "clientlink/dispatcher.h"

#include <cstdlib>

#include "clientlink/command_texts.h"
#include "clientlink/commands.h"
#include "clientlink/generic_buffer.h"
#include "clientlink/intake_ring.h"
#include "clientlink/link_metrics.h"
#include "clientlink/services.h"
#include "clientlink/wait_for_testing.h"
#include "foundation/date_text.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

constexpr size_t kFirstTextCapacity = 128;
constexpr size_t kPathTextCapacity = 260;
constexpr int kMaxKeptDevices = 4;
constexpr size_t kMarketTextSize = 260;

void CurrentTime(Session& s) {
  std::time_t now = DateNow();
  std::tm local = LocalTime(now);
  // tm_gmtoff is the local offset in seconds east of UTC.
  std::string text = CurrentTimeText(now, local.tm_gmtoff);
  SpeakText(s.link, text);
  WriteLog(text, 0);
  WriteLogF(0, "\n  (%s %s)\n", DateText(local).c_str(), TimeText(local).c_str());
}

// No reply either way; the network boot logs the suspension it applies.
void DisablePxe(Session& s) {
  std::string text;
  if (ListenText(s.link, text, kTextCapacity) < 0) return;
  std::optional<PxeSuspension> request = ParseDisablePxe(text);
  if (!request) return;
  // Minutes are turned into seconds: the default 5 gives now + 300.
  GetClientLinkServices().suspend_pxe(request->mac, DateNow() + static_cast<std::time_t>(request->minutes) * 60);
}

void GetDriverList(Session& s) {
  std::string key;
  if (ListenText(s.link, key, kKeyCapacity) < 0) return;
  DriverListClaim claim = ClaimDriverList(key);
  WriteLogF(0, "system_request[%d]\n", claim.index);
  // A ready list is sent as the sequence 18, its character count, the list text and then 1.
  switch (claim.outcome) {
    case DriverListClaim::kNotReady:
      SendReplyCode(s.link, kReplyNotReady);
      WriteLog("  HB_NOT_READY\n", 0);
      return;
    case DriverListClaim::kReady:
      WriteLog("returning buffered data\n", 0);
      if (SendReplyCode(s.link, kReplyDataFollows) < 0) return;
      if (SpeakText(s.link, std::to_string(claim.list->size())) < 0) return;
      if (SpeakText(s.link, *claim.list) < 0) return;
      SendReplyCode(s.link, kReplyAck);
      return;
    default:
      SendReplyCode(s.link, kReplyError);
      WriteLog("  HB_ERR\n", 0);
  }
}

// The request text names the pricing query file: a text that is not a plain name part is
// not queued (the client is answered either way, as the work is deferred). A queued request
// is stored before the answer goes out.
void MarketPricing(Session& s) {
  std::string text;
  if (ListenText(s.link, text, kTextCapacity) < 0) return;
  // A text is refused if it is empty or if CleanNamePart would change it.
  if (text.empty() || fs::CleanNamePart(text) != text) {
    WriteLogF(1, "HB_GET_MARKET_PRICING: request refused: %s\n", text.c_str());
  } else {
    // The last argument is cut to at most 259 characters.
    GetClientLinkServices().queue_deferred(DeferredItem::kMarketQuery, text, "", text.substr(0, kMarketTextSize - 1));
  }
  SendReplyCode(s.link, kReplyAck);
}

void AddToRemoteControl(Session& s) {
  std::string text;
  if (ListenText(s.link, text, kTextCapacity) < 0) return;
  SendReplyCode(s.link, kReplyAck);
}

// The shared message sequence of HB_CREATE_PDF and HB_WAIT_FOR_TESTING: three texts, a
// count and that many texts, of which the first four are kept.
bool ReadSystemTexts(Session& s, WaitForTestingEntry& entry) {
  if (ListenText(s.link, entry.serial, kFirstTextCapacity) < 0) return false;
  if (ListenText(s.link, entry.folder, kPathTextCapacity) < 0) return false;
  if (ListenText(s.link, entry.third_text, kPathTextCapacity) < 0) return false;
  int count = 0;
  if (!ListenNumber(s.link, count)) return false;
  // All announced texts are read, even past the fourth, so the next command starts at a message
  // boundary. Only the first four are kept, each cleaned to at most 64 characters.
  for (int i = 0; i < count; ++i) {
    std::string text;
    if (ListenText(s.link, text, kPathTextCapacity) < 0) return false;
    if (i < kMaxKeptDevices) entry.devices[i] = CopyCleanText(text, 64, 0);
  }
  // Example: a count of -3 gives 0 devices, and 9 gives 4. A negative count reads no texts.
  entry.device_count = count < 0 ? 0 : count > kMaxKeptDevices ? kMaxKeptDevices : count;
  return true;
}

// The report is made on the session's thread once the client has its answer.
void CreatePdf(Session& s) {
  WaitForTestingEntry entry;
  if (!ReadSystemTexts(s, entry)) return;
  // The acknowledgement goes out before create_pdf runs, so the client is not kept waiting for the
  // report.
  SendReplyCode(s.link, kReplyAck);
  GetClientLinkServices().create_pdf(entry);
}

void WaitForTesting(Session& s) {
  WaitForTestingEntry entry;
  if (!ReadSystemTexts(s, entry)) return;
  SendReplyCode(s.link, kReplyAck);
  AddWaitForTesting(entry);
}

}  // namespace

void DispatchCommand(Session& s, int command) {
  // Every number is counted, including ones that end in the error reply.
  CountLinkCommand(command);
  switch (command) {
    case HB_PING:
      SendReplyCode(s.link, kReplyAck);
      break;
    case HB_CURRENTTIME:
      CurrentTime(s);
      break;
    case HB_GET_LOGIN_CREDENTIALS:
      SpeakText(s.link, LoginCredentialsText());
      break;
    case HB_DISABLE_PXE:
      DisablePxe(s);
      break;
    case HB_GET_DRIVER_LIST:
      GetDriverList(s);
      break;
    case HB_ADD_TO_REMOTE_CONTROL:
      AddToRemoteControl(s);
      break;
    case HB_GET_MARKET_PRICING:
      MarketPricing(s);
      break;
    case HB_SEND_SNAPSHOT:
      ReceiveGenericFile(s);
      break;
    case HB_CREATE_PDF:
      CreatePdf(s);
      break;
    case HB_WAIT_FOR_TESTING:
      WaitForTesting(s);
      break;
    case HB_PROTOCOL:
      SpeakText(s.link, ProtocolText());
      break;
    // Uploads whose step answers by itself.
    case HB_DATABASE_UPLOAD:
    case HB_PARSE_SYSTEM_DEVICES:
    case HB_GET_DATABASE_CONFIG:
    case HB_GET_ERP_ERASURE_METHOD:
    case HB_SEND_ERP_ERASURE_STATUS:
    case HB_SEND_ERP_XML:
    case HB_GET_ERP_SYSTEM_INSTRUCTIONS:
    case HB_SEND_ERP_HTTP_POST:
    case HB_LISTVIEW_UPDATE:
      Sock_GetGenericBuffer(s, command);
      break;
    case HB_EXECUTE:
      WriteLog("parsing HB_EXECUTE command\n", 1);
      Sock_GetGenericBuffer(s, command);
      break;
    // Uploads acknowledged once their step is done.
    case HB_PRINT_LABEL:
    case HB_PRINT_REPORT:
    case HB_FILE_OP:
    case HB_GET_DATABASE_FIELD:
    case HB_EXECUTE_QUERY:
      Sock_GetGenericBuffer(s, command);
      // The acknowledgement is sent only if the step left the connection usable (state 1).
      if (s.link.state() == 1) AcknowledgeUpload(s.link);
      break;
    default:
      // Numbers without a case here get the error reply, including HB_KILL and
      // HB_GET_ERP_DEVICE_INSTRUCTIONS.
      SendReplyCode(s.link, kReplyError);
      break;
  }
}
