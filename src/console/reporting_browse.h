// Browsing earlier reports in the reporting panel: the operator types a year, chooses one
// of its month folders under "Reports", then a file of that month, which opens as a
// document of the console.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/panels.h"

constexpr const char* kReportsFolder = "Reports";

class ReportBrowser {
 public:
  void AddFields(std::vector<PanelField>& fields);
  // "" done, else the reason nothing changed; nullopt when the command is not the browser's.
  std::optional<std::string> Command(const std::string& command, const PanelArgs& args);
  void Reset();

 private:
  struct Choice {
    std::string year, month, file;
  };
  // The chosen year (the current one when none was typed), month and report.
  Choice Chosen();
  std::string OpenChosen();

  std::mutex mutex_;
  std::string year_;  // "" the current year
  std::string month_;
  std::string file_;
};

ReportBrowser& GetReportBrowser();
