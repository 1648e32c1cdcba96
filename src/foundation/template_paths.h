// Where the editable template files of every kind live ("ReportTemplates", "LabelTemplates",
// "PXE"...) and the search that turns a template name into a file path.
#pragma once

#include <string>

enum class TemplateKind {
  kReport,           // "*.tpl"  ReportTemplates
  kUserFields,       // "*.usr"  UserFieldTemplates
  kLabel,            // "*.lbl"  LabelTemplates
  kQr,               // "*.qrt"  QRTemplates
  kBurnIn,           // "*.bit"  BIT
  kSystemCondition,  // "*.scnd" SystemCondition
  kDatabase,         // "*.ini"  Database
  kPxe,              // "*.pxe"  PXE
  kPrivileges,       // "*.pvg"  Privileges (a path of its own)
};

// The kind's file filter ("*.tpl") and folder name ("ReportTemplates").
const char* TemplateFilter(TemplateKind kind);
const char* TemplateFolderName(TemplateKind kind);

// The alternate configuration root (same "config" and "PXE" layout as the override folder);
// empty (the default) when none.
void SetAlternateConfigRoot(const std::string& root);

// With a name: finds the template file (a name without "." gets the kind's extension) and
// returns true with its path, or false with `out_path` empty. Without one (empty name): the
// kind's folder in `out_path` and its filter in `out_filter`, true. Paths are in the form
// the file helpers resolve; the kinds the clients read (PXE, UserFieldTemplates,
// SystemCondition) are looked for in the override folder first. A name that is not one
// plain file name (a separator or "..") is refused.
bool FindTemplateFilePath(const std::string& name, TemplateKind kind, std::string& out_path,
                          std::string* out_filter = nullptr);

// A database profile's name as clients give it: the file name of a name or path, without
// ".ini" (compared ignoring case).
std::string ProfileNameOf(const std::string& path);
