// PublishOptionList: the server's current choices of one kind (client profiles, condition
// profiles, image scripts, grade and user-field profiles) as an XML list the Razor side reads
// from its "Config" folder.
#include <memory>
#include <vector>

#include "erp/erp_dispatch.h"
#include "erp/erp_paths.h"
#include "erp/erp_settings.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/export_text.h"

namespace {

constexpr size_t kEntryCapacity = 63;
constexpr int kMaxOfferedProfiles = 60;

struct ListFiles {
  const char* file;       // in the server folder
  const char* folder;     // under the override folder
  const char* extension;
};

ListFiles FilesOf(OptionList kind) {
  switch (kind) {
    case OptionList::kProfiles: return {"Config/PXEProfiles.xml", "", ""};
    case OptionList::kConditions: return {"Config/SystemConditionProfiles.xml", "SystemCondition", ".scnd"};
    case OptionList::kImageScripts: return {"Config/ImageScripts.xml", "WIM/Scripts", ".scr"};
    case OptionList::kGrades: return {"Config/GradeProfiles.xml", "Config", ".grd"};
    case OptionList::kUserFields: return {"Config/UserFieldProfiles.xml", "UserFieldTemplates", ".usr"};
  }
  return {"", "", ""};
}

// The profiles the clients are offered ("PXE/profiles.ini"), when they may choose at all.
std::vector<std::string> OfferedProfiles() {
  std::vector<std::string> names;
  std::optional<std::string> text = LoadSettingsText(ErpBaseFolder() + "/PXE/profiles.ini");
  int32_t enabled = 0, count = 0;
  if (!text || GetIniValue(*text, "[INTERFACE]", "ENABLE_PROFILE_SELECTION", enabled) == 0 || enabled == 0) return names;
  GetIniValue(*text, "[INTERFACE]", "PROFILE_SELECTION_NUM", count);
  for (int i = 0; i < count && i < kMaxOfferedProfiles; ++i) {
    std::string name;
    GetIniValue(*text, "[PROFILE]", FormatText("PROFILE_NAME_%d", i), name);
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> FileEntries(const ListFiles& files) {
  return fs::ListFileNamesWithExtension(fs::Resolve(ErpBaseFolder() + "/" + files.folder), files.extension);
}

std::string FormatOptionList(const std::vector<std::string>& entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += FormatText("<options>%zu</options>\n", entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The HTML entities of "&", "<", ">" and '"' are XML's as well.
    std::string entry = HtmlText(entries[i].substr(0, kEntryCapacity));
    xml += FormatText("<option%zu>%s</option%zu>\n", i, entry.c_str(), i);
  }
  return xml;
}

}  // namespace

void PublishOptionList(OptionList kind) {
  if (GetErpWorking()->type != kErpRazor) return;
  ListFiles files = FilesOf(kind);
  std::vector<std::string> entries = kind == OptionList::kProfiles ? OfferedProfiles() : FileEntries(files);
  std::string path = fs::Resolve(files.file);
  fs::CreateDirectories(path.substr(0, path.find_last_of('/') + 1));
  if (!fs::SaveText(path, FormatOptionList(entries))) {
    WriteLogF(0, "Can not write %s\n", path.c_str());
    return;
  }
  ERP_UploadXML(path, "Config");
}
