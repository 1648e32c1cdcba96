// The parts of the client configuration that hang on the PXE Configuration panel and the
// profile: each puts its panel-opening and profile-loaded steps, its option lists and its
// window opener in place. RegisterProfiles runs them all.
#pragma once

void RegisterWipeMethods();      // method table, rule files, secure marks, method lists
void RegisterProfileList();      // "profiles.ini" and the profile-choice area
void RegisterGradeFiles();       // grade files, the parameter catalogue, the grading window
void RegisterConditionFiles();   // condition files and their editor
void RegisterUserFieldEditor();  // user-field templates, the current field list, their window
