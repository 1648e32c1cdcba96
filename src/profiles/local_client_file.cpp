/*
 * Builds the local client INI text from the server settings and the operator's name, and saves it
 * in the override folder's config folder.
 */
#include "profiles/local_client_file.h"

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_settings.h"
#include "profiles/profile_hooks.h"

namespace {

std::string Line(const std::string& key, const std::string& value) {
  constexpr size_t kColumn = 28;
  std::string line = key;
  // Pads the key to column 28 so that values line up: "NAME" gets 24 spaces before "= ", and a key
  // of 28 or more characters gets none.
  if (line.size() < kColumn) line.append(kColumn - line.size(), ' ');
  return line + "= " + value + "\n";
}

std::string Quoted(const std::string& value, size_t capacity) {
  std::string v = IniSafeString(value);
  // The cut comes after IniSafeString, so `capacity` counts the characters kept between the
  // quotes.
  if (v.size() > capacity) v.resize(capacity);
  return "\"" + v + "\"";
}

}  // namespace

std::string FormatLocalClientINI(const std::string& operator_name) {
  ServerSettings st = GetServerSettings();
  std::string out = "\n\n[PROMPT]\n";
  // PROMPT1 to PROMPT4 come from prompts[0] to prompts[3].
  for (int i = 0; i < 4; ++i) out += Line(FormatText("PROMPT%d", i + 1), Quoted(st.prompts[i], kPathCapacity));
  out += "\n\n[SYSID]\n";
  // The system-identity window offers no serial-number override, so the clients read it off.
  out += Line("SERIALNUM_Override", "0");
  out += Line("NAME", Quoted(st.system_name, kPathCapacity));
  out += Line("LOCATION1", Quoted(st.system_location1, kPathCapacity));
  out += Line("LOCATION2", Quoted(st.system_location2, kPathCapacity));
  out += "\n\n[LOGIN]\n";
  out += Line("OPERATOR", Quoted(operator_name, kPathCapacity));
  out += "\n";
  return out;
}

bool SaveLocalClientINI() {
  const std::string& dir = State().override_folder;
  if (dir.empty()) return false;
  // The folder is made before saving. override_folder is prefixed as is, so the path relies on its
  // value ending with a separator.
  fs::CreateDirectories(dir + "config");
  std::string path = dir + "config\\mervox_local.ini";
  if (fs::SaveText(path, FormatLocalClientINI(GetProfileHooks().operator_name()))) return true;
  WriteLogF(1, "cannot write %s\n", path.c_str());
  return false;
}

