// The fields of the "Drive Grading Configuration" window drawn from the grade editor's view.
#pragma once

#include <string>
#include <vector>

#include "foundation/panel_model.h"
#include "profiles/grade_editor.h"

std::vector<PanelField> GradingWindowFields(const GradeEditorView& view);
// The sample of the grade's colour: a rectangle in the colour with "Text" centred in the text
// colour, as SVG.
std::string GradeSampleSvg(const GradeEditorView& view);
