#include "profiles/profile_hooks.h"

#include "foundation/server_settings.h"

ProfileHooks& GetProfileHooks() {
  static ProfileHooks hooks = [] {
    ProfileHooks h;
    h.fill_current_templates = [](ProductSettings& s) {
      ServerSettings server = GetServerSettings();
      s.label_template = server.label_drive;
      s.system_label_template = server.label_system;
    };
    return h;
  }();
  return hooks;
}
