/*
 * Keeps the Chromebook profile behind a mutex and builds a fresh RunContext copy on each call from
 * the server settings, the cached profile, the product mode, the hosts settings and the platform
 * state. Until SetChromebookProfile has run, CurrentRunContext copies a default-constructed
 * profile. SafeFileName is the file-naming rule for device and web texts.
 */
#include "chromebook/run_context.h"

#include <mutex>

#include "chromebook/slot.h"
#include "foundation/hosts.h"
#include "foundation/path_template.h"
#include "foundation/product_state.h"
#include "platform/state.h"
#include "reports/report_generation.h"

namespace {

// Guards g_profile: SetChromebookProfile writes it and CurrentRunContext copies it, each under
// this lock, so a reader never sees a half-assigned profile.
std::mutex g_profile_mutex;
ChromebookProfile g_profile;

// An empty folder yields the override folder itself, unexpanded; otherwise the folder is appended
// with no separator added and the joined text is expanded as a template.
std::string UnderOverride(const std::string& override_folder, const std::string& folder) {
  if (folder.empty()) return override_folder;
  return ExpandTemplate(override_folder + folder);
}

}  // namespace

void SetChromebookProfile(const ChromebookProfile& profile) {
  std::lock_guard<std::mutex> lock(g_profile_mutex);
  g_profile = profile;
}

RunContext CurrentRunContext() {
  RunContext ctx;
  ServerSettings settings = GetServerSettings();
  ctx.settings = settings.chromebook;
  {
    std::lock_guard<std::mutex> lock(g_profile_mutex);
    ctx.profile = g_profile;
  }
  ctx.mac_mode = Product().active_server.load() == kModeApple;
  HostSettings hosts = GetHosts();
  ctx.server_address = ctx.settings.server_ip;
  if (hosts.chromebook_port != 80) ctx.server_address += ":" + std::to_string(hosts.chromebook_port);
  ctx.server_folder = State().server_folder;
  ctx.override_folder = State().override_folder;
  ctx.log_folder = UnderOverride(ctx.override_folder, ctx.profile.default_log_folder);
  ctx.report_folder = ReportFolder(ctx.profile.report_folder);
  ctx.test_web_server = hosts.test_web_server;
  ctx.test_web_account = hosts.test_web_account;
  ctx.test_web_access_word = hosts.test_web_access_word;
  // The monotonic clock is the default tick; a caller can replace it in its own copy.
  ctx.tick = ChromebookTick;
  return ctx;
}

std::string SafeFileName(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Each byte is tested on its own, so a multibyte UTF-8 character becomes one '_' per byte.
  for (char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '_' || c == '-';
    out += keep ? c : '_';
  }
  // A name that would be empty, the current directory or the parent directory is replaced, so the
  // result stays a plain file name; "a/b c" gives "a_b_c".
  if (out.empty() || out == "." || out == "..") return "_";
  return out;
}
