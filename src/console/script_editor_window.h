// The "Database Scripting" window: script files opened, edited line by line, saved, deleted
// and test-run, with the last debug log.
#pragma once

void RegisterScriptEditorWindow();
