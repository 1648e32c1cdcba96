#include "imaging/imaging_panel.h"

std::vector<PanelField> ImagingPanelFields() { return {}; }

std::string RunImagingPanelCommand(const std::string&, const std::map<std::string, std::string>&) {
  return "not built yet";
}

void RefreshImagingPanel() {}

Service& ImagingPanelJobs() {
  static WorkerThread* jobs = new WorkerThread([](const std::atomic<bool>&) {});
  return *jobs;
}
