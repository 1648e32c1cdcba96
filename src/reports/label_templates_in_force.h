// The three label templates in force (drive, system, component), named by LABEL_DRIVE,
// LABEL_SYSTEM and LABEL_COMPONENT of the server settings. The console refreshes them when it
// saves one; the printing thread takes a copy of the one each job needs.
#pragma once

#include <string>

#include "reports/label_template.h"

// Loads the three named templates (those missing stay empty), with their log lines.
void LoadLabelTemplatesInForce();

// A copy of the template in force for `label_type`; a component template of another type is
// loaded again first. False when there is none of that type.
bool CopyLabelTemplateInForce(int label_type, LabelTemplate& out);

// Saving a template whose name is one of those in force: the loaded copy becomes `saved`.
// Names are compared ignoring case and the ".lbl" extension.
void RefreshLabelTemplateInForce(const std::string& name, const LabelTemplate& saved);
