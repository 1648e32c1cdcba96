// What the client profile needs from Parts built later (wipe methods and rules, labels,
// user-field templates, operators). Each entry answers, until its Part fills it in, what the
// profile does when that work is unavailable. is_secure_method and fill_current_templates
// run while a load or save holds the profile: they may read GetProductSettings() but must
// not edit the profile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "profiles/product_settings.h"

// The option lists an ERP can offer its users (files of the override folder by kind).
enum class OptionList { kProfiles, kConditions, kImageScripts, kGrades, kUserFields };

struct ProfileHooks {
  // Whether a method name names a wipe method with a secure pass (none known: false).
  std::function<bool(const std::string&)> is_secure_method = [](const std::string&) { return false; };
  // Fills the written-only template names with the server's current label and QR templates;
  // by default the device and system label templates of "HBServer_local.ini".
  std::function<void(ProductSettings&)> fill_current_templates;
  // Runs after the operator chose a profile: the user-field template and the rule files.
  std::function<void()> profile_chosen = [] {};
  // Names the panel offers for a text option (methods, rule, grade and template files).
  std::function<std::vector<std::string>(const std::string& key)> options_for = [](const std::string&) {
    return std::vector<std::string>();
  };
  // Publishes the option list of a kind after a file of that kind was saved or deleted (the
  // ERP fills it; it does nothing for ERPs that take no lists).
  std::function<void(OptionList)> publish_option_list = [](OptionList) {};
  // Name of the logged-in operator, written into the clients' local file.
  std::function<std::string()> operator_name = [] { return std::string(); };
};

ProfileHooks& GetProfileHooks();

// Work other parts of the profiles add to the panel and the profile; each list runs in the
// order its steps were added.
// At the start of every opening of the PXE Configuration panel, before the active profile is
// loaded (the method table, the grade parameter catalogue).
void AddPxePanelOpenStep(std::function<void()> step);
void RunPxePanelOpenSteps();
// After every load of the active profile (start-up, panel opening, a chosen profile), once
// the load has let go of the profile: the steps may read and edit it.
void AddProfileLoadedStep(std::function<void()> step);
void RunProfileLoadedSteps();
// The names options_for gives for `key` ("PRIMARY_ERASURE_METHOD", "GRADEFILE_ATA"...): the
// default options_for asks the source set for the key, and has none for other keys.
void SetOptionSource(const std::string& key, std::function<std::vector<std::string>()> source);
