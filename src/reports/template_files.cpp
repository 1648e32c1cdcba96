/*
 * Maps template names to files of a kind. WithTemplateExtension forces the kind's extension onto a
 * name, and ReadTemplateText locates a file through FindTemplateFilePath and loads its text.
 * SaveTemplateText accepts only a bare file name and writes it into the folder that
 * FindTemplateFilePath gives for an empty name.
 */
#include "reports/template_files.h"

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

std::string WithTemplateExtension(const std::string& name, TemplateKind kind) {
  std::string base = name;
  size_t dot = base.rfind('.');
  size_t separator = base.find_last_of("\\/");
  // A dot counts only after the last separator, so "dir.v2\name" keeps its full text while
  // "report.old" drops ".old".
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) base.resize(dot);
  // Appends the kind's filter text minus its first character.
  return base + (TemplateFilter(kind) + 1);
}

std::string TemplateBaseName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool ReadTemplateText(const std::string& name, TemplateKind kind, std::string& path, std::string& text) {
  if (!FindTemplateFilePath(name, kind, path)) return false;
  std::optional<std::string> loaded = LoadSettingsText(path);
  if (!loaded) return false;
  text = std::move(*loaded);
  return true;
}

bool SaveTemplateText(const std::string& name, TemplateKind kind, const std::string& bytes) {
  std::string file = WithTemplateExtension(name, kind);
  // True when nothing stands before the extension, e.g. for an empty name or ".x".
  bool nameless = file.size() <= std::string(TemplateFilter(kind)).size() - 1;
  // Separators or ".." would let the file land outside the kind's folder, so such names are
  // refused.
  if (nameless || TemplateBaseName(file) != file || file.find("..") != std::string::npos) {
    WriteLogF(0, "Can not save template '%s': not a file name\n", name.c_str());
    return false;
  }
  std::string folder;
  // An empty name yields the kind's folder; the return value is not checked, and a failure shows
  // up in the create or save step.
  FindTemplateFilePath("", kind, folder);
  if (!fs::CreateDirectories(folder) || !fs::SaveFile(folder + "\\" + file, bytes)) {
    WriteLogF(0, "Can not save template %s\\%s\n", folder.c_str(), file.c_str());
    return false;
  }
  return true;
}
