/*
 * Turns label and report print requests into PrintRequest entries on the shared LabelPrintQueue.
 * GenerateLabel and TestPrintLabel both end in QueuePrintRequest. GenerateLabel splits an expanded
 * device-log path into folder and file. TestPrintLabel points at the sample log in the override
 * folder, but only after reading it and finding it non-empty. QueuePrintRequest logs its refusal,
 * a failed Add and a success.
 */
#include "reports/label_printing.h"

#include "foundation/log.h"
#include "foundation/path_template.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "reports/print_queue.h"

namespace {

// Each limit counts the terminating position, so a name of exactly this length is refused. For
// example, a 259-character folder passes and a 260-character one does not.
constexpr size_t kFolderCapacity = 260;
constexpr size_t kFileCapacity = 128;
constexpr size_t kTemplateNameCapacity = 32;

// Compares the last five characters ignoring case, so "a.ELOG" matches. Names shorter than five
// characters never match.
bool HasElogExtension(const std::string& path) {
  return path.size() >= 5 && fs::EqualsIgnoreCase(path.substr(path.size() - 5), ".elog");
}

}  // namespace

bool QueuePrintRequest(const std::string& folder, const std::string& file, int command, int type_or_copies,
                       const std::string& template_name, int extra) {
  // Any command other than kPrintReport is logged as LABEL; the value only names the request in
  // log lines.
  const char* kind = command == kPrintReport ? "REPORT" : "LABEL";
  // A cut path would print another file than the one asked for: refuse instead.
  if (folder.size() >= kFolderCapacity || file.size() >= kFileCapacity ||
      template_name.size() >= kTemplateNameCapacity) {
    WriteLogF(1, "Print request refused, name too long: %s  %s\n", folder.c_str(), file.c_str());
    return false;
  }
  // The request keeps the caller's command, count and template name unchanged.
  PrintRequest request{folder, file, command, type_or_copies, template_name, extra};
  // Add returning false is the only sign of a full or closed queue, and the request is dropped.
  if (!LabelPrintQueue().Add(request)) {
    WriteLogF(1, "Print queue full or closed, %s not queued: %s  %s\n", kind, folder.c_str(), file.c_str());
    return false;
  }
  WriteLogF(1, "Print Queued %s (%d): %s  %s\n", kind, type_or_copies, folder.c_str(), file.c_str());
  return true;
}

bool GenerateLabel(const std::string& log_path, const std::string& template_name, int label_type) {
  WriteLog("\n\n\n----------------------Generate Label-------------------------\n\n", 1);
  if (HasElogExtension(log_path)) {
    WriteLogF(1, "GenerateLabel: %s is an erasure-in-progress log, no label\n", log_path.c_str());
    return false;
  }
  // The split happens on the expanded path, not the raw one. "C:\logs\a.log" gives folder
  // "C:\logs" and file "a.log". A path with neither slash becomes the folder, with an empty file
  // name.
  std::string path = ExpandTemplate(log_path);
  size_t cut = path.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
  std::string file = cut == std::string::npos ? std::string() : path.substr(cut + 1);
  return QueuePrintRequest(folder, file, kPrintLabel, label_type, template_name, 0);
}

bool TestPrintLabel(const std::string& template_name, int label_type) {
  const std::string& override_folder = State().override_folder;
  // Checking Closed first avoids reading the sample when nothing could be queued. Add can still
  // refuse later if the queue fills.
  if (override_folder.empty() || LabelPrintQueue().Closed()) return false;
  std::string sample;
  if (!fs::ReadFile(fs::Resolve(override_folder + "\\config\\S4UNNF1NA14280.log"), sample) || sample.empty()) {
    return false;
  }
  return QueuePrintRequest(override_folder + "\\config", "S4UNNF1NA14280.log", kPrintLabel, label_type, template_name,
                           0);
}

int PrintQueueCount() { return LabelPrintQueue().Count(); }
