/*
 * Prints one queued request, handling only label commands. The named log is loaded into a local
 * ReportCollection and its last device and the returned system are taken. A template is chosen and
 * must match the requested type. The label is then written once into a temporary PDF, which is
 * sent as one print job per copy. Copies come from the product settings, the temporary file is
 * removed when PrintLabel returns, and every failure is logged and ends the request without
 * telling the caller.
 */
#include "reports/label_job.h"

#include <unistd.h>

#include <cstdlib>

#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "platform/printing.h"
#include "profiles/product_store.h"
#include "reports/label_pdf.h"
#include "reports/label_templates_in_force.h"
#include "reports/report_collection.h"

namespace {

const char* TypeName(int label_type) {
  switch (label_type) {
    case kLabelDrive: return "DRIVE";
    case kLabelSystem: return "SYSTEM";
    case kLabelBattery: return "BATTERY";
    case kLabelCpu: return "CPU";
    case kLabelMemory: return "MEMORY";
  }
  return "UNKNOWN";
}

// One copy plus the profile's extra count for drive or system labels, with negative extras counted
// as zero: label_num 2 gives 3 copies, and other types print once.
int Copies(int label_type) {
  std::shared_ptr<const ProductSettings> profile = GetProductSettings();
  int extra = 0;
  if (label_type == kLabelDrive) extra = profile->label_num;
  if (label_type == kLabelSystem) extra = profile->system_label_num;
  return 1 + (extra > 0 ? extra : 0);
}

// A named template wins; otherwise the template in force for the requested type, which travels in
// type_or_copies.
bool ChooseTemplate(const PrintRequest& request, LabelTemplate& t) {
  if (!request.template_name.empty()) return LoadLabelTemplate(request.template_name, t);
  return CopyLabelTemplateInForce(request.type_or_copies, t);
}

// A private file for the job's document, removed when the job is done.
class JobFile {
 public:
  JobFile() {
    std::string pattern = (std::getenv("TMPDIR") != nullptr ? std::string(std::getenv("TMPDIR")) : "/tmp") +
                          "/hblabel-XXXXXX.pdf";
    // The suffix length 4 keeps ".pdf" after the six random characters; if creation fails, path_
    // stays empty and PrintLabel gives up.
    int fd = ::mkstemps(pattern.data(), 4);
    // Only the name is kept, because the PDF writers open the file again by its path.
    if (fd >= 0) {
      ::close(fd);
      path_ = pattern;
    }
  }
  ~JobFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void PrintLabel(const PrintRequest& request, const std::string& log_path) {
  ReportCollection collection;
  WriteLog("LoadDriveLog\n", 1);
  int system = LoadDriveLog(&collection, log_path, false);
  if (system < 0 || collection.devices.empty()) {
    WriteLogF(1, "print_AddRemove_thread - Can not load log %s\n", log_path.c_str());
    WriteLog("Logs/xmls not loaded!  Can not print this label\n", 1);
    return;
  }
  // The last device loaded is the one printed, and `system` indexes the system the loader
  // returned.
  const report_device_struct* dev = collection.devices.back().get();
  const report_system_struct* sys = collection.systems[system].get();

  int label_type = request.type_or_copies;
  LabelTemplate t;
  if (!ChooseTemplate(request, t) || t.type != label_type) {
    WriteLog("Template being used doesn't match the type of Label being requested, so skipping\n", 1);
    return;
  }
  std::string printer = GetServerSettings().label_printer;
  if (printer.empty()) {
    WriteLog("print_AddRemove_thread - no LABEL_PRINTER set, label not printed\n", 1);
    return;
  }
  int copies = Copies(label_type);
  WriteLogF(1, "DrawLabel %s x%d\n", TypeName(label_type), copies);
  JobFile file;
  std::string error;
  if (file.path().empty() || !WriteLabelPdfForPrinter(printer, t, dev, sys, file.path(), error)) {
    WriteLogF(1, "DrawLabel failed, no label printed: %s\n", error.c_str());
    return;
  }
  WriteLog("DrawLabel complete\n", 1);
  // The same PDF is submitted once per copy, and the first refused job stops the remaining copies.
  for (int copy = 1; copy <= copies; ++copy) {
    WriteLogF(1, "PrintDirect_Bitmap #%d\n", copy);
    if (PrintPdfJob(printer, file.path(), kLabelJobTitle, error) == 0) {
      WriteLogF(1, "Label printer '%s' did not take the label: %s\n", printer.c_str(), error.c_str());
      return;
    }
  }
  WriteLog("PrintDirect_Bitmap complete\n", 1);
}

}  // namespace

void PrintQueuedRequest(const PrintRequest& request, int number) {
  const char* kind = request.command == kPrintReport ? "REPORT" : "LABEL";
  WriteLogF(1, "\n## %d # 'Printing' %s (%d):  %s\\%s\n", number, kind, request.type_or_copies,
            request.folder.c_str(), request.file.c_str());
  if (request.command == kPrintLabel) {
    // Folder and file are joined with a backslash before fs::Resolve turns them into the log path.
    PrintLabel(request, fs::Resolve(request.folder + "\\" + request.file));
  } else {
    WriteLogF(1, "Print request of command %d is not printed by the label printer\n", request.command);
  }
  WriteLogF(1, "\n## %d # End of Printing\n", number);
}
