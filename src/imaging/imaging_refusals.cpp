// The boxes that refuse a model name, a stored value or a script line before anything is
// written: a value the settings dialect could not read back is never saved, and the
// operator's text is never rewritten to make it fit.
#include "foundation/log.h"
#include "imaging/imaging_files.h"
#include "platform/fs.h"

namespace {

// The one title shared by every refusal of a stored value and of a script line.
constexpr const char* kInvalidEntry = "Invalid Entry";

bool HasControlCharacter(const std::string& text) {
  // Bytes are read as unsigned char, so bytes of 0x80 and above (such as UTF-8) pass. Only bytes
  // below 0x20 and DEL (0x7F) count.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The characters a file name of the clients' file system can not hold, and control characters.
bool HasForbiddenNameCharacter(const std::string& name) {
  return name.find_first_of("/\\<>:\"|?*") != std::string::npos || HasControlCharacter(name);
}

}  // namespace

// An empty name is checked first, so it gets its own box rather than the character one.
// std::nullopt means the name is accepted.
std::optional<ImagingBox> ModelNameRefusal(const std::string& name) {
  if (name.empty()) {
    return ImagingBox{"No Model Number Entered", "You must type in a Model Number in order to add it to the list!"};
  }
  if (HasForbiddenNameCharacter(name)) {
    return ImagingBox{"Invalid Model Name",
                      "The model name is used as the name of its configuration file and can not contain any of "
                      "these characters:  / \\ < > : \" | ? *\r\n\r\nModel: " +
                          name};
  }
  return std::nullopt;
}

std::optional<ImagingBox> ScriptNameRefusal(const std::string& name) {
  // The checks run on the file name that ImagingScriptFileName builds, not on the typed name, so
  // anything that function adds is checked too.
  const std::string file = ImagingScriptFileName(name);
  if (HasForbiddenNameCharacter(file) || !fs::IsPlainFileName(file)) {
    return ImagingBox{"Invalid Script Name",
                      "A script name is the name of its file and can not contain any of these characters:  / \\ < > "
                      ": \" | ? *\r\n\r\nScript: " +
                          name};
  }
  // A size of 4 or less refuses a file named just ".scr". The case-blind test accepts ".SCR",
  // matching how the panel strips the last four characters of a listed script.
  if (file.size() <= 4 || !fs::EndsWithIgnoreCase(file, ".scr")) {
    return ImagingBox{"Invalid Script Name",
                      "A script is saved as a file whose name ends in \".scr\"; this name would give the file " + file +
                          ", which is not listed as a script.\r\n\r\nScript: " + name};
  }
  return std::nullopt;
}

// The checks run in order: quote, then control character, then length. Callers pass false where
// the whole line's length is checked instead.
std::optional<ImagingBox> ImagingValueRefusal(const std::string& value, bool capacity_applies) {
  if (value.find('"') != std::string::npos) {
    return ImagingBox{kInvalidEntry,
                      "Double quotes (\") can not be saved in an imaging file.  Please remove them from:\r\n\r\n" +
                          value};
  }
  if (HasControlCharacter(value)) {
    return ImagingBox{kInvalidEntry, "Line breaks and tabs can not be saved in an imaging file.  Please remove them "
                                     "from:\r\n\r\n" +
                                         value};
  }
  // The length is counted in bytes, so a multi-byte character uses more than one of the
  // kImagingValueCapacity places.
  if (capacity_applies && value.size() > kImagingValueCapacity) {
    return ImagingBox{kInvalidEntry, FormatText("This entry is %zu characters long; at most %zu can be saved:\r\n\r\n",
                                                value.size(), kImagingValueCapacity) +
                                         value};
  }
  return std::nullopt;
}

std::optional<ImagingBox> ModelFileRefusal(const ModelFile& model) {
  // Only the first refusal is returned, in this order: OS, firmware, script, image, then each
  // forced driver.
  for (const std::string* value : {&model.os, &model.bios, &model.script}) {
    if (std::optional<ImagingBox> refusal = ImagingValueRefusal(*value, true)) return refusal;
  }
  // The image is measured with ".WIM" appended, so an image name longer than kImagingValueCapacity
  // minus 4 characters is refused.
  if (std::optional<ImagingBox> refusal = ImagingValueRefusal(model.image + ".WIM", true)) return refusal;
  for (const std::string& driver : model.drivers) {
    if (std::optional<ImagingBox> refusal = ImagingValueRefusal(driver, true)) return refusal;
  }
  return std::nullopt;
}

std::optional<ImagingBox> ScriptLineRefusal(const ScriptLine& line) {
  // The fields are checked without a length limit, because the limit applies to the formatted line
  // as a whole.
  for (const std::string* field : {&line.command, &line.source, &line.dest, &line.location}) {
    if (std::optional<ImagingBox> refusal = ImagingValueRefusal(*field, false)) return refusal;
  }
  const std::string text = FormatScriptLine(line);
  // The length is taken after formatting, so whatever FormatScriptLine adds around the fields
  // counts against kScriptLineCapacity.
  if (text.size() > kScriptLineCapacity) {
    return ImagingBox{kInvalidEntry, FormatText("This script line is %zu characters long; at most %zu can be "
                                                "saved:\r\n\r\n",
                                                text.size(), kScriptLineCapacity) +
                                         text};
  }
  return std::nullopt;
}
