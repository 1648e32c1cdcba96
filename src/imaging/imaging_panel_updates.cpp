// The Imaging panel's update view: the chosen update list's category lines, and the
// download of its packages on the panel's job, which rewrites the lines as packages come.
#include "foundation/log.h"
#include "imaging/imaging_panel.h"
#include "imaging/imaging_panel_commands.h"
#include "imaging/imaging_panel_state.h"
#include "imaging/panel_job.h"
#include "imaging/update_list.h"

namespace {

constexpr const char* kBusy = "A download of Windows updates is already running";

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
  std::string status;
  if (downloaded < 0) {
    status = FormatText("The update list %s could not be read or its download folder made: nothing was downloaded",
                        list.c_str());
  } else if (stop.load()) {
    status = FormatText("The download of %s was stopped", list.c_str());
  } else {
    status = FormatText("%d update packages of %s are downloaded", downloaded, list.c_str());
  }
  SetDownloadStatus(list, status);
  ImagingPanelChanged();
}

// The download job, stopped and joined at shutdown; a stop ends it between packages.
PanelJobs& Jobs() {
  static PanelJobs jobs(1);
  return jobs;
}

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
  const std::string refusal = Jobs().StartJob(
      0, [override_folder, list](const std::atomic<bool>& stop) { DownloadJob(override_folder, list, stop); }, kBusy,
      // Said before the job starts, so that the job's own last word stays.
      [&list] { SetDownloadStatus(list, FormatText("Downloading the update packages of %s", list.c_str())); },
      [&list] { SetDownloadStatus(list, ""); });
  if (!refusal.empty()) return refusal;
  ImagingPanelChanged();
  return {};
}

bool ImagingUpdatesRunning() { return Jobs().Running(0); }

Service& ImagingPanelJobs() { return Jobs(); }
