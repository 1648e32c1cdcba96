/*
 * Writes and reads the Imaging panel's model files (WIM\Models\NAME.txt) and script files
 * (WIM\Scripts\NAME.scr) under the override folder, in an INI-like form. The formatters write each
 * string value quoted with a trailing blank and number the drivers and lines from 00. The parsers
 * put a line end in front, cut the text from the section header on, read keys only at line starts,
 * and stop at the first numbered key that is missing. Load and save give nothing or false for an
 * empty override folder or a refused name; saving refuses content that would not read back and
 * logs why.
 */
#include "imaging/imaging_files.h"

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

// Keys are looked up from the start of a line: a value such as "Y:\WIM\Drivers\DRIVER01\a.inf"
// must not be taken for the key DRIVER01, nor an image called DESCR for the DESCR key.
std::string LineKey(const std::string& key) { return "\n" + key; }

// The text from the line that opens section `header` on ("" without one): a value that
// names a section, such as an image called "[DRIVERS]", opens none.
std::string SectionFrom(const std::string& lines, const std::string& header) {
  // substr(at + 1) drops the leading line end, so the returned text begins with the header line
  // itself.
  size_t at = lines.find("\n" + header);
  return at == std::string::npos ? std::string() : lines.substr(at + 1);
}

// A string value as a later save and read give it back: a value cut at its capacity loses the
// blanks the cut leaves at its end, since the reader trims them.
int ReadValue(const std::string& section, const std::string& header, const std::string& key, std::string& value,
              size_t capacity) {
  int found = GetIniValue(section, header, LineKey(key), value, capacity);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return found;
}

// The override folder is joined without a separator, so it is expected to end in one.
std::string ModelsFolder(const std::string& override_folder) { return override_folder + "WIM\\Models"; }
std::string ScriptsFolder(const std::string& override_folder) { return override_folder + "WIM\\Scripts"; }

}  // namespace

const std::vector<std::string>& ImagingOsChoices() {
  static const std::vector<std::string> choices = {"Windows 7", "Windows 8", "Windows 8.1", "Windows 10"};
  return choices;
}

const std::vector<std::string>& ImagingBiosChoices() {
  static const std::vector<std::string> choices = {"BIOS_32", "BIOS_64", "UEFI_32", "UEFI_64"};
  return choices;
}

const std::vector<std::string>& ScriptCommands() {
  static const std::vector<std::string> commands = {"COPY_FILE", "COPY_FOLDER", "EXECUTE", "RUN_ONCE",
                                                    "NEW_SHORTCUT"};
  return commands;
}

const std::vector<std::string>& ShortcutLocations() {
  static const std::vector<std::string> locations = {"Desktop", "Start Menu", "Favorites", "Links"};
  return locations;
}

std::string FormatModelFile(const ModelFile& model) {
  std::string text = "[IMAGE]\n";
  // The image name gets ".WIM" here and loses its last dot part on reading: "Base" is written
  // "Base.WIM" and read back as "Base", and "a.b" becomes "a.b.WIM" and comes back as "a.b".
  text += FormatText("WIM   = \"%s.WIM\" \n", model.image.c_str());
  text += FormatText("DESCR = \"%s\" \n", model.os.c_str());
  text += FormatText("BIOS  = \"%s\" \n\n", model.bios.c_str());
  text += FormatText("SCRIPT = \"%s\" \n\n", model.script.c_str());
  text += "[DRIVERS]\n";
  text += FormatText("COUNT   = %d\n", static_cast<int>(model.drivers.size()));
  for (size_t i = 0; i < model.drivers.size(); ++i) {
    // Drivers are numbered from 0 in at least two digits: DRIVER00, DRIVER01, and DRIVER100 past
    // 99, which the reader's DRIVER%02d builds the same way.
    text += FormatText("DRIVER%02d  = \"%s\" \n", static_cast<int>(i), model.drivers[i].c_str());
  }
  return text;
}

ModelFile ParseModelFile(const std::string& text) {
  // A leading line end lets a section on the first line be found from the start of its line.
  const std::string lines = "\n" + fs::FromCrLf(text);
  const std::string image_section = SectionFrom(lines, "[IMAGE]");
  const std::string drivers_section = SectionFrom(lines, "[DRIVERS]");
  ModelFile model;
  std::string image;
  ReadValue(image_section, "[IMAGE]", "WIM", image, kImagingValueCapacity);
  size_t dot = image.rfind('.');
  model.image = dot == std::string::npos ? image : image.substr(0, dot);
  ReadValue(image_section, "[IMAGE]", "DESCR", model.os, kImagingValueCapacity);
  ReadValue(image_section, "[IMAGE]", "BIOS", model.bios, kImagingValueCapacity);
  ReadValue(image_section, "[IMAGE]", "SCRIPT", model.script, kImagingValueCapacity);
  // A missing COUNT leaves 0 and so no drivers, and a negative one reads none.
  int count = 0;
  GetIniValue(drivers_section, "[DRIVERS]", LineKey("COUNT"), count);
  // The count is only trusted as far as the file holds the drivers it announces.
  for (int i = 0; i < count; ++i) {
    std::string driver;
    // With COUNT 5 and only DRIVER00 to DRIVER02 present, three drivers are read.
    if (ReadValue(drivers_section, "[DRIVERS]", FormatText("DRIVER%02d", i), driver, kImagingValueCapacity) == 0) break;
    model.drivers.push_back(driver);
  }
  return model;
}

std::string FormatScriptFile(const std::vector<std::string>& lines) {
  std::string text = "[SCRIPT]\n";
  text += FormatText("LINES   = %d\n", static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    text += FormatText("LINE%02d  = \"%s\" \n", static_cast<int>(i), lines[i].c_str());
  }
  return text;
}

std::vector<std::string> ParseImagingScriptFile(const std::string& text) {
  const std::string section = SectionFrom("\n" + fs::FromCrLf(text), "[SCRIPT]");
  int count = 0;
  GetIniValue(section, "[SCRIPT]", LineKey("LINES"), count);
  std::vector<std::string> script;
  for (int i = 0; i < count; ++i) {
    std::string line;
    // As with drivers, the first missing LINE key ends the script even if LINES announces more.
    if (ReadValue(section, "[SCRIPT]", FormatText("LINE%02d", i), line, kScriptLineCapacity) == 0) break;
    script.push_back(line);
  }
  return script;
}

std::string ModelFilePath(const std::string& override_folder, const std::string& model) {
  // For override folder "Y:\" and model "M1", the path is "Y:\WIM\Models\M1.txt".
  return FormatText("%sWIM\\Models\\%s.txt", override_folder.c_str(), model.c_str());
}

std::string ScriptFilePath(const std::string& override_folder, const std::string& script) {
  return FormatText("%sWIM\\Scripts\\%s.scr", override_folder.c_str(), script.c_str());
}

std::optional<ModelFile> LoadModelFile(const std::string& override_folder, const std::string& model) {
  // A refused model name and an unreadable file both give nullopt, so the result does not tell a
  // missing file from a bad name.
  if (override_folder.empty() || ModelNameRefusal(model)) return std::nullopt;
  std::optional<std::string> text = LoadSettingsText(ModelFilePath(override_folder, model));
  if (!text) return std::nullopt;
  return ParseModelFile(*text);
}

bool SaveModelFile(const std::string& override_folder, const std::string& model, const ModelFile& file) {
  if (override_folder.empty() || ModelNameRefusal(model)) return false;
  if (std::optional<ImagingBox> refusal = ModelFileRefusal(file)) {
    WriteLogF(0, "Model file %s not saved: %s\n", model.c_str(), refusal->title.c_str());
    return false;
  }
  // Creates WIM\Models when it is missing; a failed write is logged and gives false.
  fs::CreateDirectories(ModelsFolder(override_folder));
  const std::string path = ModelFilePath(override_folder, model);
  if (!fs::SaveText(path, FormatModelFile(file))) {
    WriteLogF(0, "Could not save the model file %s\n", path.c_str());
    return false;
  }
  return true;
}

std::optional<std::vector<std::string>> LoadScriptFile(const std::string& override_folder, const std::string& script) {
  // The script name is given without .scr, and ScriptFilePath appends it.
  if (override_folder.empty() || script.empty() || !fs::IsPlainFileName(script)) return std::nullopt;
  std::optional<std::string> text = LoadSettingsText(ScriptFilePath(override_folder, script));
  if (!text) return std::nullopt;
  return ParseImagingScriptFile(*text);
}

bool SaveScriptFile(const std::string& override_folder, const std::string& script,
                    const std::vector<std::string>& lines) {
  if (script.empty()) return false;
  // The extension is added here, so SaveScriptFileAs sees "NAME.scr" and its checks apply to that.
  return SaveScriptFileAs(override_folder, script + ".scr", lines);
}

bool SaveScriptFileAs(const std::string& override_folder, const std::string& file,
                      const std::vector<std::string>& lines) {
  // The file must end in .scr in any case, have a name before it (so ".scr" alone, 4 characters,
  // is refused) and be a plain file name.
  if (override_folder.empty() || file.size() <= 4 || !fs::EndsWithIgnoreCase(file, ".scr") ||
      !fs::IsPlainFileName(file)) {
    return false;
  }
  for (const std::string& line : lines) {
    // Every line is checked before anything is written, so one line over kScriptLineCapacity or
    // refused as a value leaves the file as it was.
    if (line.size() > kScriptLineCapacity || ImagingValueRefusal(line, false)) {
      WriteLogF(0, "Script file %s not saved: a line would not read back\n", file.c_str());
      return false;
    }
  }
  fs::CreateDirectories(ScriptsFolder(override_folder));
  const std::string path = ScriptsFolder(override_folder) + "\\" + file;
  if (!fs::SaveText(path, FormatScriptFile(lines))) {
    WriteLogF(0, "Could not save the script file %s\n", path.c_str());
    return false;
  }
  return true;
}

std::string ImagingScriptFileName(const std::string& name) {
  // Only ".scr" or ".SCR" found anywhere counts: "Base" becomes "Base.scr", while "Base.SCR" and
  // "a.scr.old" are kept as given.
  if (name.find(".scr") != std::string::npos || name.find(".SCR") != std::string::npos) return name;
  return name + ".scr";
}
