/*
 * Fills the option lists of the three GRADEFILE_ keys from the grade folder, one list per
 * protocol. Also makes the grading command open the grade editor and switch the console to its
 * panel.
 */
#include "platform/console.h"
#include "profiles/grade_editor.h"
#include "profiles/grade_file.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_parts.h"
#include "profiles/pxe_windows.h"

namespace {

// The grade files of an interface as the profile names them (with ".grd").
std::vector<std::string> ProfileGradeFileNames(int protocol) {
  std::vector<std::string> names = ListGradeFiles(GradeFolder(), protocol);
  // ListGradeFiles strips the extension, and profiles name grade files with it, so it is put back.
  for (std::string& name : names) name += ".grd";
  return names;
}

}  // namespace

void RegisterGradeFiles() {
  SetOptionSource("GRADEFILE_ATA", [] { return ProfileGradeFileNames(kGradeAta); });
  SetOptionSource("GRADEFILE_SCSI", [] { return ProfileGradeFileNames(kGradeScsi); });
  SetOptionSource("GRADEFILE_NVME", [] { return ProfileGradeFileNames(kGradeNvme); });
  SetPxeWindowOpener(kGradingCommand, [] {
    GetGradeEditor().Open();
    GetConsole().PanelChanged(kGradingPanelName);
  });
}
