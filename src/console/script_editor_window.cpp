#include "console/script_editor_window.h"

void RegisterScriptEditorWindow() {}
