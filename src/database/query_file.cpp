/*
 * Saves and loads a list of query rows as a settings file named after the query, in the database
 * template folder. Each row is one LINE_nn value under [SQLQUERY], and COUNT says how many there
 * are.
 */
#include <algorithm>
#include <cstdint>

#include "database/data_miner.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/fs.h"

namespace {

constexpr int kMaxQueryLines = 1000;

// "<Database folder>\<name>.qry"; nothing for a name that is not one plain file name.
std::optional<std::string> QueryFilePath(const std::string& name) {
  // Names that fs::CleanNamePart would change are refused. Example: "report" becomes report.qry,
  // and "Report.QRY" keeps its extension.
  if (name.empty() || fs::CleanNamePart(name) != name) return std::nullopt;
  std::string folder;
  FindTemplateFilePath("", TemplateKind::kDatabase, folder);
  std::string file = fs::EndsWithIgnoreCase(name, ".qry") ? name : name + ".qry";
  return fs::Resolve(folder + "\\" + file);
}

}  // namespace

bool SaveQueryFile(const std::string& name, const std::vector<QueryRow>& rows) {
  std::optional<std::string> path = QueryFilePath(name);
  if (!path || rows.size() > static_cast<size_t>(kMaxQueryLines)) return false;
  std::string text = FormatText("\n[SQLQUERY]\nCOUNT             = %d\n", static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    // The settings dialect cannot hold a double quote inside a value.
    text += FormatText("LINE_%02d           = \"%s\"\n", static_cast<int>(i), IniSafeString(FormatQueryRow(rows[i])).c_str());
  }
  std::string folder;
  FindTemplateFilePath("", TemplateKind::kDatabase, folder);
  // The folder is created before the file is written, and either step failing returns false.
  return fs::CreateDirectories(fs::Resolve(folder)) && fs::SaveText(*path, text);
}

bool LoadQueryFile(const std::string& name, std::vector<QueryRow>& rows) {
  std::optional<std::string> path = QueryFilePath(name);
  if (!path) return false;
  std::optional<std::string> text = LoadSettingsText(*path);
  if (!text) return false;
  int32_t count = 0;
  GetIniValue(*text, "[SQLQUERY]", "COUNT", count);
  // rows is cleared only after the file was read, so a missing file leaves it unchanged.
  rows.clear();
  // A negative COUNT reads nothing, and a COUNT over 1000 reads only the first 1000 lines.
  for (int i = 0; i < std::clamp(static_cast<int>(count), 0, kMaxQueryLines); ++i) {
    std::string line;
    QueryRow row;
    // Missing or unparsable lines are skipped, so rows can hold fewer entries than COUNT.
    if (GetIniValue(*text, "[SQLQUERY]", FormatText("LINE_%02d", i), line, std::string::npos) && ParseQueryRow(line, row)) {
      rows.push_back(row);
    }
  }
  return true;
}
