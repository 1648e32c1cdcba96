#include "database/device_log_export.h"

#include <memory>

#include "platform/fs.h"
#include "reports/log_text.h"
#include "reports/report_collection.h"

namespace {

// Why LoadDriveLog refused a file, in the words of verify-log.
std::string RefusalReason(const std::string& path) {
  if (IsElogPath(path)) return "encrypted .elog logs are not read";
  std::string text;
  if (!ReadLogText(path, text)) return "cannot read the file";
  return "not a finished device log";
}

bool SystemFileReadable(const report_system_struct& sys) {
  std::string path = fs::Resolve(sys.xml_path);
  return fs::Exists(path) && !fs::IsDirectory(path);
}

std::string WriteFailure(DbStatus status, const std::string& message) {
  if (!message.empty()) return message;
  return status == DbStatus::kConnectionError ? "the database cannot be reached" : "the database refused the rows";
}

struct Pending {
  size_t index = 0;
  int system = -1;     // index in the batch's collection, -1 when refused
  std::string reason;  // why it was refused
};

class Batch {
 public:
  Batch(const SystemWriter& write, const LogVerdictSink& report) : write_(write), report_(report) {}

  size_t Systems() const { return collection_.systems.size() - 1; }

  void Add(size_t index, const std::string& path) {
    Pending p;
    p.index = index;
    int system = LoadDriveLog(&collection_, path, false);
    if (system < 0) {
      p.reason = RefusalReason(path);
    } else if (!SystemFileReadable(*collection_.systems[system])) {
      p.reason = "cannot read its system file " + collection_.systems[system]->xml_path;
    } else {
      p.system = system;
    }
    pending_.push_back(std::move(p));
  }

  // Writes each system that has a readable log once, then reports every log of the batch.
  bool Finish() {
    size_t count = collection_.systems.size();
    std::vector<bool> tried(count, false), written(count, false);
    std::vector<std::string> failure(count);
    for (const Pending& p : pending_) {
      if (p.system < 0 || tried[p.system]) continue;
      tried[p.system] = true;
      std::string message;
      DbStatus status = write_(*collection_.systems[p.system], message);
      written[p.system] = status == DbStatus::kOk;
      if (!written[p.system]) failure[p.system] = WriteFailure(status, message);
    }
    bool all_ok = true;
    for (const Pending& p : pending_) {
      bool ok = p.system >= 0 && written[p.system];
      report_(p.index, ok, ok ? "OK" : "FAILED: " + (p.system < 0 ? p.reason : failure[p.system]));
      all_ok = all_ok && ok;
    }
    return all_ok;
  }

 private:
  const SystemWriter& write_;
  const LogVerdictSink& report_;
  ReportCollection collection_;
  std::vector<Pending> pending_;
};

}  // namespace

bool ExportDeviceLogs(const std::vector<std::string>& paths, const SystemWriter& write,
                      const LogVerdictSink& report, size_t batch_systems) {
  bool all_ok = true;
  auto batch = std::make_unique<Batch>(write, report);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (batch->Systems() >= batch_systems) {
      all_ok = batch->Finish() && all_ok;
      batch = std::make_unique<Batch>(write, report);
    }
    batch->Add(i, paths[i]);
  }
  return batch->Finish() && all_ok;
}
