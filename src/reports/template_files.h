// Reading and writing one template file of a kind by its name: the search, the forced
// extension and the atomic save the report, label and QR templates share.
#pragma once

#include <string>

#include "foundation/template_paths.h"

// `name` with its extension (the text from the last "." of its file name, if any) replaced
// by the kind's.
std::string WithTemplateExtension(const std::string& name, TemplateKind kind);

// The file name part of a path text (after its last `\` or `/`).
std::string TemplateBaseName(const std::string& path);

// Finds `name` of `kind` and reads its text (CR LF read as LF) into `text`, with the path
// found in `path`. False when it is not found or empty.
bool ReadTemplateText(const std::string& name, TemplateKind kind, std::string& path, std::string& text);

// Writes `bytes` as "<name>.<kind's extension>" into the kind's folder (created when
// missing), atomically. False for a name that is not one plain file name, or on failure.
bool SaveTemplateText(const std::string& name, TemplateKind kind, const std::string& bytes);
