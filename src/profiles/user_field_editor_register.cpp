#include "platform/console.h"
#include "profiles/profile_hooks.h"
#include "profiles/profile_parts.h"
#include "profiles/product_store.h"
#include "profiles/pxe_windows.h"
#include "profiles/user_field_editor.h"

void RegisterUserFieldEditor() {
  AddProfileLoadedStep([] { LoadUserFields(GetProductSettings()->user_fields_template); });
  SetPxeWindowOpener(kUserFieldsCommand, [] {
    GetUserFieldEditor().Open();
    GetConsole().PanelChanged(kUserFieldsPanelName);
  });
  // The profile names a template as the editor lists it, without ".usr".
  SetOptionSource("USER_FIELDS_TEMPLATE", [] { return UserFieldTemplateNames(); });
}
