/*
 * Reads and writes the text of erp.ini. ParseErpFile fills an ErpFile from the [ERP] section and
 * from one section per kind, named by ErpKindNames. FormatErpFile writes the same keys back in the
 * same order, quoted and cut to each field's capacity. LoadErpFile and SaveErpFile tie these two
 * to the file under the override folder, and a missing file is parsed as empty text.
 */
#include "erp/erp_settings.h"

#include "erp/erp_files.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

// A record value as written: cut to its field and safe between double quotes.
std::string Stored(const std::string& value, size_t capacity) {
  // The value is cut before it is made safe, so the capacity limits the raw text: a 100-character
  // URL keeps its first 63 characters.
  return IniSafeString(value.substr(0, capacity));
}

}  // namespace

// These names are also the section headers and the DEFAULT values that ConfigureERP matches, so
// renaming one stops existing files' sections from being found.
const std::array<std::string, kErpKindCount>& ErpKindNames() {
  static const std::array<std::string, kErpKindCount> kNames = {
      "Script API", "Makor", "Razor", "Audit Bench", "IQ Reseller", "CycleLution", "FTP", "HTTP POST", "Custom",
      "-- NO ERP --"};
  return kNames;
}

ErpFile ParseErpFile(const std::string& text) {
  ErpFile file;
  GetIniValue(text, "[ERP]", "DEFAULT", file.default_name, kErpFieldCapacity);
  GetIniValue(text, "[ERP]", "OVERRIDE", file.override_option);
  // Index i gives the keys SCRIPT_STAGE_0 through SCRIPT_STAGE_5.
  for (int i = 0; i < kScriptStageCount; ++i) {
    GetIniValue(text, "[ERP]", FormatText("SCRIPT_STAGE_%d", i), file.stages[i]);
  }
  for (int k = 0; k < kErpKindCount; ++k) {
    ErpRecord& record = file.records[k];
    // The record's name always comes from the list, never from the file.
    record.name = ErpKindNames()[k];
    const std::string section = "[" + record.name + "]";
    GetIniValue(text, section, "URL", record.url, kErpFieldCapacity);
    GetIniValue(text, section, "USER", record.user, kErpFieldCapacity);
    GetIniValue(text, section, "PASSWORD", record.password, kErpFieldCapacity);
    GetIniValue(text, section, "MISC", record.misc, kErpFieldCapacity);
    GetIniValue(text, section, "SCRIPT", record.script, kErpScriptCapacity);
    GetIniValue(text, section, "FORMAT", record.format, kErpFieldCapacity);
  }
  return file;
}

std::string FormatErpFile(const ErpFile& file) {
  std::string text = FormatText("[ERP]\nDEFAULT  = \"%s\" \n", Stored(file.default_name, kErpFieldCapacity).c_str());
  text += FormatText("OVERRIDE = %d \n\n", file.override_option);
  for (int i = 0; i < kScriptStageCount; ++i) text += FormatText("SCRIPT_STAGE_%d = %d \n", i, file.stages[i]);
  text += "\n\n";
  for (int k = 0; k < kErpKindCount; ++k) {
    const ErpRecord& record = file.records[k];
    text += FormatText("\n[%s]\n", ErpKindNames()[k].c_str());
    text += FormatText("URL      = \"%s\" \n", Stored(record.url, kErpFieldCapacity).c_str());
    text += FormatText("USER     = \"%s\" \n", Stored(record.user, kErpFieldCapacity).c_str());
    text += FormatText("PASSWORD = \"%s\" \n", Stored(record.password, kErpFieldCapacity).c_str());
    text += FormatText("MISC     = \"%s\" \n", Stored(record.misc, kErpFieldCapacity).c_str());
    text += FormatText("SCRIPT   = \"%s\" \n", Stored(record.script, kErpScriptCapacity).c_str());
    text += FormatText("FORMAT   = \"%s\" \n", Stored(record.format, kErpFieldCapacity).c_str());
  }
  // Line ends are converted once for the whole text, so the format strings above use a bare
  // newline.
  return fs::ToCrLf(text);
}

std::string ErpFilePath() { return ErpConfigFilePath("erp.ini"); }

ErpFile LoadErpFile() {
  std::optional<std::string> text = LoadSettingsText(ErpFilePath());
  // A missing file becomes empty text, which leaves every field at its struct default.
  return ParseErpFile(text ? *text : std::string());
}

bool SaveErpFile(const ErpFile& file) { return SaveErpConfigFile("erp.ini", FormatErpFile(file)); }

std::string WithDeviceXmlPlaceholder(const std::string& command_line) {
  // For example, "run.exe" becomes "run.exe <DEVICE_XML>". A line that already holds the
  // placeholder anywhere comes back unchanged, so saving twice appends it only once.
  if (command_line.find("<DEVICE_XML>") != std::string::npos) return command_line;
  return command_line + " <DEVICE_XML>";
}
