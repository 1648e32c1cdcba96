// The files the Imaging panel edits and the clients read from the override folder: model
// files ("WIM/Models/<model>.txt"), script files ("WIM/Scripts/<name>.scr") and the names of
// the images, models, scripts and update lists. Client-facing files: CR LF, written through
// a temporary file and a rename.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Every value of a model file and every forced driver holds at most this many characters.
constexpr size_t kImagingValueCapacity = 63;

struct ModelFile {
  std::string image;   // the image name without ".WIM"
  std::string os;      // "Windows 7", "Windows 8", "Windows 8.1", "Windows 10" or ""
  std::string bios;    // "BIOS_32", "BIOS_64", "UEFI_32", "UEFI_64" or ""
  std::string script;  // a script name without extension, "None" or ""
  std::vector<std::string> drivers;  // forced drivers: client-side INF paths
};

// The OS, firmware, command and location choices, in the panel's order.
const std::vector<std::string>& ImagingOsChoices();
const std::vector<std::string>& ImagingBiosChoices();
const std::vector<std::string>& ScriptCommands();   // COPY_FILE, COPY_FOLDER, EXECUTE, RUN_ONCE, NEW_SHORTCUT
const std::vector<std::string>& ShortcutLocations();  // Desktop, Start Menu, Favorites, Links

// The model file's bytes ("[IMAGE]", WIM/DESCR/BIOS/SCRIPT, "[DRIVERS]", COUNT, DRIVER%02d).
std::string FormatModelFile(const ModelFile& model);
// Reads a model file's text (CR LF or LF); WIM is cut at its last ".". Sections and keys
// count only at the start of a line, so a value naming one is never taken for it; values are
// cut to kImagingValueCapacity, and COUNT is trusted only as far as the drivers are present.
ModelFile ParseModelFile(const std::string& text);

// The script file's bytes ("[SCRIPT]", LINES, LINE%02d) and its lines read back (named apart
// from the database scripts' ParseScriptFile of erp/script_file.h, which takes the same text).
std::string FormatScriptFile(const std::vector<std::string>& lines);
std::vector<std::string> ParseImagingScriptFile(const std::string& text);

// Paths of the override folder's files (the override folder as State() holds it).
std::string ModelFilePath(const std::string& override_folder, const std::string& model);
std::string ScriptFilePath(const std::string& override_folder, const std::string& script);

// Loads and saves (false / nothing when the file cannot be read or written).
std::optional<ModelFile> LoadModelFile(const std::string& override_folder, const std::string& model);
bool SaveModelFile(const std::string& override_folder, const std::string& model, const ModelFile& file);
std::optional<std::vector<std::string>> LoadScriptFile(const std::string& override_folder, const std::string& script);
bool SaveScriptFile(const std::string& override_folder, const std::string& script, const std::vector<std::string>& lines);
// As SaveScriptFile, under the file name `file` of "WIM/Scripts" (a plain name ending in
// ".scr" in any case; anything else is not written).
bool SaveScriptFileAs(const std::string& override_folder, const std::string& file,
                      const std::vector<std::string>& lines);
// The file name a script is saved under: ".scr" added unless the name holds ".scr" or ".SCR".
std::string ImagingScriptFileName(const std::string& name);

// The names (without extension, files only, sorted ignoring case) of `folder`'s files whose
// extension is `extension` in any case (".WIM", ".txt", ".scr", ".ul"). Logs "Unable to locate
// any folders in desired directory\n\n" when there is none.
std::vector<std::string> ListImagingNames(const std::string& folder, const std::string& extension);

// The client-side form "Y:\..." of a file or folder chosen inside the override folder (its
// canonical path compared, not a substring); a path already holding "Y:\" (any case) stays as
// it is; nullopt for any other path (the caller shows "File/Folder Outside of Scope").
std::optional<std::string> ClientSidePath(const std::string& override_folder, const std::string& path);

// A refusal box: its title and text.
struct ImagingBox {
  std::string title;
  std::string text;
};
// nullopt when `name` can be a model name (not empty; none of / \ < > : " | ? *), else the
// box that refuses it.
std::optional<ImagingBox> ModelNameRefusal(const std::string& name);
// nullopt when the name typed to save a script under gives a script file (ImagingScriptFileName)
// that is listed as a script: none of / \ < > : " | ? * and ending in ".scr" ("x.scr.bak"
// does not); else the box that refuses it.
std::optional<ImagingBox> ScriptNameRefusal(const std::string& name);
// nullopt when `value` can be stored in a model or script file, else the box that refuses
// it: a `"` or a control character (a line break would end the value early), or (where
// `capacity_applies`) more than kImagingValueCapacity characters. The operator's text is
// never rewritten.
std::optional<ImagingBox> ImagingValueRefusal(const std::string& value, bool capacity_applies);
// The first refusal among a model's stored values: "<image>.WIM", OS, firmware, script and
// every forced driver, each within kImagingValueCapacity. SaveModelFile writes nothing then.
std::optional<ImagingBox> ModelFileRefusal(const ModelFile& model);

// One script line's fields, and the line built from them / read back into them.
struct ScriptLine {
  std::string command;
  std::string source;
  std::string dest;      // the destination, or the shortcut's name
  std::string location;  // NEW_SHORTCUT only
};
// Whether `command` is COPY_FILE or COPY_FOLDER (a source and a destination).
bool IsCopyCommand(const std::string& command);
std::string FormatScriptLine(const ScriptLine& line);
// First word the command; the copy commands split at "  TO  ", NEW_SHORTCUT at "  NAME: "
// and "LOCATION: "; every part trimmed with TrimText.
ScriptLine ParseScriptLine(const std::string& text);

// Most characters of a script line that a script file reads back whole.
constexpr size_t kScriptLineCapacity = 259;
// The box refusing a line whose fields hold a `"` or a control character, or whose line would
// be longer than kScriptLineCapacity; nullopt when it can be stored. SaveScriptFile writes
// nothing when a line would not read back.
std::optional<ImagingBox> ScriptLineRefusal(const ScriptLine& line);
