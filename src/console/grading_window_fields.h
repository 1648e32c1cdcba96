// The fields of the "Drive Grading Configuration" window drawn from the grade editor's view.
#pragma once

#include <vector>

#include "foundation/panel_model.h"
#include "profiles/grade_editor.h"

std::vector<PanelField> GradingWindowFields(const GradeEditorView& view);
