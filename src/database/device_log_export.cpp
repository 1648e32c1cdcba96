/*
 * Exports device logs to a database in batches. Batch::Add loads each log into the batch's
 * ReportCollection and records a Pending holding either the system index LoadDriveLog gave or a
 * refusal reason. Finish picks each distinct system index once, writes those systems in parallel
 * through the SystemWriter, then calls the sink once per log in input order. ExportDeviceLogs
 * starts a new Batch whenever the current one has reached batch_systems systems.
 */
#include "database/device_log_export.h"

#include <atomic>
#include <memory>
#include <thread>

#include "platform/fs.h"
#include "reports/log_text.h"
#include "reports/report_collection.h"

namespace {

// Why LoadDriveLog refused a file, in the words of verify-log.
std::string RefusalReason(const std::string& path) {
  // An .elog path is refused by its name alone, without reading the file.
  if (IsElogPath(path)) return "encrypted .elog logs are not read";
  std::string text;
  // A file that reads yet was still refused is taken to be an unfinished log.
  if (!ReadLogText(path, text)) return "cannot read the file";
  return "not a finished device log";
}

bool SystemFileReadable(const report_system_struct& sys) {
  std::string path = fs::Resolve(sys.xml_path);
  // The path is resolved first; a directory counts as unreadable.
  return fs::Exists(path) && !fs::IsDirectory(path);
}

std::string WriteFailure(DbStatus status, const std::string& message) {
  // The backend's own message wins; a generic text is chosen by status only when it gave none.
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

  // Writes each system that has a readable log once, `writers` at a time, then reports
  // every log of the batch.
  bool Finish(size_t writers) {
    std::vector<int> systems;
    // Sized to every system of the collection, so it is indexed directly by system index.
    std::vector<Outcome> outcome(collection_.systems.size());
    for (const Pending& p : pending_) {
      // Refused logs are skipped, and so are systems already queued. Logs A and B of system 2 and
      // C of system 3 give systems [2, 3], so each system is written once.
      if (p.system < 0 || outcome[p.system].tried) continue;
      outcome[p.system].tried = true;
      systems.push_back(p.system);
    }
    WriteAll(systems, outcome, writers);
    bool all_ok = true;
    for (const Pending& p : pending_) {
      bool ok = p.system >= 0 && outcome[p.system].written;
      // A log of a system that failed to write gets that system's failure, e.g. "FAILED: the
      // database cannot be reached".
      report_(p.index, ok, ok ? "OK" : "FAILED: " + (p.system < 0 ? p.reason : outcome[p.system].failure));
      all_ok = all_ok && ok;
    }
    return all_ok;
  }

 private:
  struct Outcome {
    bool tried = false;
    bool written = false;
    std::string failure;
  };

  // A database answers each statement after a round trip; several systems in flight keep
  // it busy. Each worker takes the next system; all are joined before the batch is reported.
  void WriteAll(const std::vector<int>& systems, std::vector<Outcome>& outcome, size_t writers) {
    std::atomic<size_t> next{0};
    auto work = [&] {
      // The atomic increment hands each index to exactly one worker; a worker stops once its index
      // passes the end.
      for (size_t i = next++; i < systems.size(); i = next++) {
        // Each system has its own Outcome, so workers write without a lock, and all are joined
        // before Finish reads them.
        Outcome& o = outcome[systems[i]];
        std::string message;
        DbStatus status = write_(*collection_.systems[systems[i]], message);
        o.written = status == DbStatus::kOk;
        if (!o.written) o.failure = WriteFailure(status, message);
      }
    };
    std::vector<std::thread> threads;
    // The calling thread is one of the writers, so at most writers - 1 threads are added, and no
    // more than systems - 1. With 8 writers and 3 systems, 2 threads start. With 0 or 1 writers,
    // the caller writes alone.
    for (size_t t = 1; t < writers && t < systems.size(); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
  }

  // Held by reference; they are ExportDeviceLogs' parameters, which outlive every Batch.
  const SystemWriter& write_;
  const LogVerdictSink& report_;
  ReportCollection collection_;
  std::vector<Pending> pending_;
};

}  // namespace

bool ExportDeviceLogs(const std::vector<std::string>& paths, const SystemWriter& write,
                      const LogVerdictSink& report, size_t batch_systems, size_t writers) {
  bool all_ok = true;
  auto batch = std::make_unique<Batch>(write, report);
  for (size_t i = 0; i < paths.size(); ++i) {
    // Checked before each log is read, so a full batch is written and reported before the next log
    // starts a new one.
    if (batch->Systems() >= batch_systems) {
      // Finish comes first in the &&, so it runs even after an earlier batch failed.
      all_ok = batch->Finish(writers) && all_ok;
      batch = std::make_unique<Batch>(write, report);
    }
    batch->Add(i, paths[i]);
  }
  // The last batch is always finished; with no paths it reports nothing and returns true.
  return batch->Finish(writers) && all_ok;
}
