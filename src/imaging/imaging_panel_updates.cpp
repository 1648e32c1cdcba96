// The Imaging panel's update view: the chosen update list's category lines, and the
// download of its packages on the panel's job, which rewrites the lines as packages come.
#include <algorithm>
#include <memory>

#include "foundation/log.h"
#include "imaging/imaging_panel.h"
#include "imaging/imaging_panel_commands.h"
#include "imaging/imaging_panel_state.h"
#include "imaging/update_list.h"

namespace {

constexpr const char* kBusy = "A download of Windows updates is already running";
constexpr const char* kStopping = "The server is shutting down";

// Rewrites a category line of `list` while it is the chosen one.
void ShowCategory(const std::string& list, size_t index, const std::string& line) {
  {
    ImagingPanelState& s = ImagingPanel();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ImagingValidIndex(s.update_lists, s.update_list) || s.update_lists[s.update_list] != list) return;
    if (index >= s.category_lines.size()) s.category_lines.resize(index + 1);
    s.category_lines[index] = line;
  }
  ImagingPanelChanged();
}

void SetDownloadStatus(const std::string& list, const std::string& text) {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (ImagingValidIndex(s.update_lists, s.update_list) && s.update_lists[s.update_list] == list) s.download_status = text;
}

void DownloadJob(const std::string& override_folder, const std::string& list, const std::atomic<bool>& stop) {
  const int downloaded = DownloadUpdateList(
      override_folder, list, [&list](size_t index, const std::string& line) { ShowCategory(list, index, line); }, stop);
  SetDownloadStatus(list, stop.load() ? FormatText("The download of %s was stopped", list.c_str())
                                      : FormatText("%d update packages of %s are downloaded", downloaded, list.c_str()));
  ImagingPanelChanged();
}

// The download job, stopped and joined at shutdown; a stop ends it between packages.
class UpdateJobs : public Service {
 public:
  // Downloads are started by the panel's button; this only lets them start again after a stop.
  bool Start() override {
    ImagingPanelState& s = ImagingPanel();
    std::lock_guard<std::mutex> lock(s.job_mutex);
    s.stopping = false;
    return true;
  }
  void RequestStop() override {
    ImagingPanelState& s = ImagingPanel();
    std::lock_guard<std::mutex> lock(s.job_mutex);
    s.stopping = true;
    if (s.job) s.job->RequestStop();
  }
  bool Join(std::chrono::milliseconds timeout) override {
    ImagingPanelState& s = ImagingPanel();
    WorkerThread* job;
    {
      // Once stopping, the job is no longer replaced: the pointer stays valid.
      std::lock_guard<std::mutex> lock(s.job_mutex);
      job = s.job.get();
    }
    return job == nullptr || job->Join(timeout);
  }
};

}  // namespace

std::string ChooseImagingUpdateList(int index) {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  LoadImagingUpdateList(s, index);
  return {};
}

std::string RunImagingUpdates() {
  const std::string override_folder = ImagingOverrideFolder();
  if (override_folder.empty()) return RefuseWith("No Override Folder", kNoImagingOverride);
  ImagingPanelState& s = ImagingPanel();
  std::string list;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (ImagingValidIndex(s.update_lists, s.update_list)) list = s.update_lists[s.update_list];
  }
  if (list.empty()) return "Choose an update list (Operating System) first";
  {
    std::lock_guard<std::mutex> lock(s.job_mutex);
    if (s.stopping) return kStopping;
    if (s.job && s.job->Running()) return kBusy;
    s.job = std::make_unique<WorkerThread>(
        [override_folder, list](const std::atomic<bool>& stop) { DownloadJob(override_folder, list, stop); });
    // Said before the job starts, so that the job's own last word stays.
    SetDownloadStatus(list, FormatText("Downloading the update packages of %s", list.c_str()));
    if (!s.job->Start()) {
      SetDownloadStatus(list, "");
      return "The download could not be started";
    }
  }
  ImagingPanelChanged();
  return {};
}

bool ImagingUpdatesRunning() {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.job_mutex);
  return s.job && s.job->Running();
}

Service& ImagingPanelJobs() {
  static UpdateJobs jobs;
  return jobs;
}
