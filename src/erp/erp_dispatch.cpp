// UploadERPXML, ERP_SendDeviceStatus, ERP_UploadXML and ProcessERPQueueItem: each queued
// upload goes to the transport of the ERP in force, and its outcome becomes a queue result
// that retries an unreachable peer and records a refusal, never counting an unsent item.
#include "erp/erp_dispatch.h"

#include <memory>
#include <optional>

#include "database/deferred_queue.h"
#include "erp/erp_paths.h"
#include "erp/erp_settings.h"
#include "erp/ftp_client.h"
#include "erp/http_services.h"
#include "erp/makor_wrapper.h"
#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "profiles/product_store.h"

namespace {

// This is how long ExecuteProgramArgs is given before the Custom command counts as timed out,
// which fails the item.
constexpr int64_t kCustomWaitMs = 10000;
constexpr const char* kDeviceXmlPlaceholder = "<DEVICE_XML>";

// What the HTTP POST branch of an XML upload did, for the queue.
enum class PostOutcome { kNothingSent, kNotified, kNotifyFailed };

// A finished upload succeeds and a retryable one is tried again. A refusal, or any other code,
// becomes a general error that is recorded, not retried.
int QueueResultOfFtp(int ftp) {
  if (ftp == kFtpDone) return kDeferredSuccess;
  return ftp == kFtpRetry ? kDeferredConnectionError : kDeferredGeneralError;
}

// A notification that failed is retried. When nothing was sent, the item is recorded as a general
// failure.
int QueueResultOfPost(PostOutcome outcome) {
  switch (outcome) {
    case PostOutcome::kNotified: return kDeferredSuccess;
    case PostOutcome::kNotifyFailed: return kDeferredConnectionError;
    case PostOutcome::kNothingSent: break;
  }
  return kDeferredGeneralError;
}

PostOutcome HttpPostXml(const std::string& path, const ErpWorking& w) {
  const std::string& url = w.http_url;
  // An empty URL, or one containing "cisco", sends nothing.
  if (url.empty() || url.find("cisco") != std::string::npos) return PostOutcome::kNothingSent;
  const int erasure_station = GetProductSettings()->erasure_station;
  WriteLogF(0, "ERP_HTTP_POST_Upload(%d, %p) of type %d to %s\n", -1, static_cast<const void*>(path.c_str()),
            erasure_station, url.c_str());
  // Only a station value of 0 with a SIMS URL sends anything. Every other branch only logs and
  // falls through to kNothingSent.
  if (erasure_station == 0) {
    if (UrlHasSimsWord(url)) {
      WriteLog("Calling Sims_System_Notification\n", 0);
      return Sims_System_Notification(path) ? PostOutcome::kNotified : PostOutcome::kNotifyFailed;
    }
    WriteLog("Bad Index!\n", 0);
  } else if (UrlHasIngramWord(url)) {
    WriteLog("Calling Ingram_DeviceUpload\n", 0);
  } else if (UrlHasSimsWord(url)) {
    WriteLog("Calling Sims_Device_Notification\n", 0);
  } else {
    WriteLog("NO known URL for upload\n", 0);
  }
  WriteLog("ERP_HTTP_POST_Upload done\n", 0);
  return PostOutcome::kNothingSent;
}

// UploadERPXML with what its HTTP POST branch did.
int XmlUpload(const std::string& path, PostOutcome* post) {
  std::shared_ptr<const ErpWorking> w = GetErpWorking();
  // With no ERP configured, this returns 0 without resolving the file.
  if (w->type == kErpNone) return 0;
  std::optional<std::string> full = ErpFileUnderOverride(path);
  // A path that does not resolve inside the override folder is refused with the transport's own
  // code: kWrapperError for Makor, kFtpRefused for the rest.
  if (!full) return w->type == kErpMakor ? kWrapperError : kFtpRefused;
  WriteLog("\nUploading ERP XML File : " + *full + "\n", 0);
  switch (w->type) {
    case kErpScriptApi:
      // The script API ERP sends nothing by this path and reports 0.
      WriteLog("Script ERP calling ERP_SendAuditInformation.. WRONG!\n", 0);
      return 0;
    case kErpMakor: return MakorUpload(*full);
    case kErpRazor:
    case kErpFtp: return ERP_UploadXML(*full);
    case kErpHttpPost: {
      PostOutcome outcome = HttpPostXml(path, *w);
      // The outcome goes back through `post` because the 0 returned cannot tell a failed
      // notification (retry) from nothing sent (failure).
      if (post != nullptr) *post = outcome;
      return outcome == PostOutcome::kNotified ? 1 : 0;
    }
    default: return 0;
  }
}

// The configured Custom command line with the file in place of its placeholder, started
// from its arguments: a client names only the file, never the program.
int RunCustomCommand(const std::string& data, const ErpWorking& w) {
  std::optional<std::string> full = ErpFileUnderOverride(data);
  if (!full) return kDeferredGeneralError;
  // The command line comes from the current ERP entry's url and is split into argument words.
  std::vector<std::string> argv = SplitCommandLine(w.current.url);
  if (argv.empty()) {
    WriteLog("Custom ERP: no command line configured\n", 0);
    return kDeferredGeneralError;
  }
  bool placed = false;
  for (std::string& arg : argv) {
    // One argument may hold the placeholder several times. The search restarts after each
    // replacement, so "a<DEVICE_XML>b" becomes "a", then the resolved path, then "b".
    for (size_t at = arg.find(kDeviceXmlPlaceholder); at != std::string::npos; at = arg.find(kDeviceXmlPlaceholder)) {
      arg.replace(at, std::string(kDeviceXmlPlaceholder).size(), *full);
      placed = true;
    }
  }
  // When no argument held the placeholder, the file is appended as the last argument.
  if (!placed) argv.push_back(*full);
  int code = ExecuteProgramArgs(argv, kCustomWaitMs);
  if (code == kExecNotStarted || code == kExecTimedOut) return kDeferredGeneralError;
  // Only a positive exit code counts as delivered. Zero or a negative code is a general failure.
  return code > 0 ? kDeferredSuccess : kDeferredGeneralError;
}

int MakorStatusResult(int wrapper) {
  if (wrapper == kWrapperFound) return kDeferredSuccess;
  // Any other wrapper code becomes code + 1000, e.g. 3 gives 1003. That lies outside the success
  // and retry values, so the queue treats it as a failure.
  return wrapper == kWrapperHasFailure ? kDeferredGeneralError : wrapper + 1000;
}

int ProcessXml(const std::string& data, const ErpWorking& w) {
  switch (w.type) {
    case kErpMakor: {
      WriteLog("Data Buffer2 : " + data + "\n", 0);
      // A Makor XML item succeeds only on kWrapperFound. Every other wrapper code fails without a
      // retry.
      return UploadERPXML(data) == kWrapperFound ? kDeferredSuccess : kDeferredGeneralError;
    }
    case kErpRazor:
    case kErpFtp: return QueueResultOfFtp(UploadERPXML(data));
    case kErpHttpPost: {
      // For an Ingram endpoint the XML item is reported delivered without being sent.
      if (UrlHasIngramWord(w.http_url)) {
        WriteLog("skipping XML Upload for Ingram\n", 0);
        return kDeferredSuccess;
      }
      PostOutcome outcome = PostOutcome::kNothingSent;
      XmlUpload(data, &outcome);
      return QueueResultOfPost(outcome);
    }
    case kErpCustom: return RunCustomCommand(data, w);
    // An ERP type this path does not handle yields a connection error, so the item stays queued
    // for another try.
    default: return kDeferredConnectionError;
  }
}

int ProcessStatus(const std::string& data, const ErpWorking& w) {
  switch (w.type) {
    case kErpMakor: return MakorStatusResult(RunMakorWrapper("progress", data, "Successfully transmitted!", "", nullptr));
    case kErpHttpPost:
      if (UrlHasIngramWord(w.http_url)) return kDeferredSuccess;
      ERP_SendDeviceStatus(-100, data);
      return kDeferredGeneralError;
    case kErpRazor: return QueueResultOfFtp(ERP_SendDeviceStatus(-100, data));
    case kErpCustom: return RunCustomCommand(data, w);
    default: return kDeferredConnectionError;
  }
}

// A queue entry's data as text: up to its first NUL, without trailing line ends.
std::string DataText(const std::string& data) {
  // Bytes after the first NUL are dropped. Trailing CR, LF and spaces are trimmed so the text can
  // be used as a path.
  std::string text = data.substr(0, data.find('\0'));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

int UploadERPXML(const std::string& path) { return XmlUpload(path, nullptr); }

int ERP_SendDeviceStatus(int, const std::string& path) {
  std::shared_ptr<const ErpWorking> w = GetErpWorking();
  if (w->type == kErpNone) return 0;
  std::optional<std::string> full = ErpFileUnderOverride(path);
  WriteLogF(0, "ERP_SendDeviceStatus: ERP (%d)\n", w->type);
  int result = 0;
  if (w->type == kErpRazor || w->type == kErpFtp) {
    WriteLog("ERP_SendDeviceStatus: Razor/FTP\n", 0);
    // Makor, HTTP POST and Custom ERPs get past the ERP check and return 0 with no upload.
    result = full ? ERP_UploadXML(*full) : kFtpRefused;
  }
  WriteLog("ERP_SendDeviceStatus: complete\n", 0);
  return result;
}

int ERP_UploadXML(const std::string& path, const std::string& remote_folder) {
  std::shared_ptr<const ErpWorking> w = GetErpWorking();
  if (w->type == kErpNone) return 0;
  WriteLogF(0, "ERP_UploadXML(%s)\n", path.c_str());
  std::string remote_name;
  // Only a path containing "makor" gets an explicit remote name: its last component after a slash
  // or backslash. Otherwise the name stays empty.
  if (path.find("makor") != std::string::npos) {
    size_t slash = path.find_last_of("\\/");
    remote_name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  FtpServer server;
  std::string folder;
  if (w->type == kErpRazor) {
    // Razor takes its server from the hosts settings and its folder from the argument. Plain FTP
    // takes both from the ERP settings and ignores `remote_folder`.
    std::optional<FtpServer> razor = RazorServer();
    if (!razor) return kFtpRefused;
    server = *razor;
    folder = remote_folder;
  } else if (w->type == kErpFtp) {
    server.host = w->ftp_host;
    server.port = w->ftp_port;
    server.user = w->ftp_user;
    server.password = w->ftp_password;
    folder = w->ftp_folder;
  } else {
    // Any other ERP type returns 0 without connecting.
    return 0;
  }
  WriteLogF(0, "ERP_UploadXML(%s) to %s:%d for user %s to folder %s \n", remote_name.c_str(), server.host.c_str(),
            server.port, server.user.c_str(), folder.c_str());
  int result = Ftpsock_Put(server, folder, "", path, "a", remote_name);
  WriteLogF(0, "ERP_UploadXML(%s) finished \n", remote_name.c_str());
  return result;
}

int ProcessERPQueueItem(int kind, const std::string& data, const std::string&) {
  std::shared_ptr<const ErpWorking> w = GetErpWorking();
  const std::string text = DataText(data);
  // The queue key is not used. Kinds other than the two Makor kinds fail with a general error.
  if (kind == kDeferredMakorXml) return ProcessXml(text, *w);
  if (kind == kDeferredMakorStatus) return ProcessStatus(text, *w);
  return kDeferredGeneralError;
}
