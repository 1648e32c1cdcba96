/*
 * Holds the ERP configuration in force as an immutable shared snapshot guarded by a mutex, and
 * derives new snapshots from an ErpFile. ConfigureERP starts from the previous snapshot, picks the
 * type from DEFAULT, copies the named record and fills the fields of that type. Its result takes
 * effect only when it is passed to SetErpWorking, and a reader keeps the snapshot it got even
 * after a later Set replaces it.
 */
#include <mutex>

#include "erp/erp_settings.h"
#include "erp/ftp_client.h"
#include "erp/makor_setup.h"
#include "foundation/log.h"
#include "platform/console.h"

namespace {

std::mutex working_mutex;
// Starts as a default ErpWorking, so GetErpWorking returns non-null even before the first Set.
std::shared_ptr<const ErpWorking> working = std::make_shared<const ErpWorking>();

// The type DEFAULT selects: the first of the nine kinds it names exactly, -1 for "no ERP",
// else the previous type.
int ErpTypeOf(const std::string& default_name, int previous) {
  // Index 9 is "-- NO ERP --". The nine kinds must match exactly, but the no-ERP name only has to
  // appear somewhere in DEFAULT. For example, "Razor" gives 2, while "Razor " keeps the previous
  // type.
  const int no_erp = kErpKindCount - 1;
  for (int k = 0; k < no_erp; ++k) {
    if (default_name == ErpKindNames()[k]) return k;
  }
  if (default_name.find(ErpKindNames()[no_erp]) != std::string::npos) return kErpNone;
  return previous;
}

void ConfigureMakor(ErpWorking& w, int override_option, bool show_box, MakorSetup* makor) {
  w.makor_url = w.current.url;
  w.makor_user = w.current.user;
  w.makor_password = w.current.password;
  w.makor_override = override_option;
  // Version 2 needs both a user and a password; user "ops" with an empty password gives 1.
  w.makor_api_version = !w.makor_user.empty() && !w.makor_password.empty() ? 2 : 1;
  WriteLogF(0, "MakorUsername = %s, MakorPassword = %s -> MakorAPIVersion = %d\n", w.makor_user.c_str(),
            w.makor_password.empty() ? "" : "****", w.makor_api_version);
  const MakorSetup outcome = ConfigureMakorWrapper(w.makor_url, w.makor_user, w.makor_password);
  WriteLogF(0, "%s\n", outcome.message.c_str());
  if (show_box) GetConsole().Notify("Makor API Status", outcome.message);
  if (makor) *makor = outcome;
}

}  // namespace

std::shared_ptr<const ErpWorking> GetErpWorking() {
  std::lock_guard<std::mutex> lock(working_mutex);
  return working;
}

void SetErpWorking(std::shared_ptr<const ErpWorking> next) {
  // A null snapshot is replaced by a default one, keeping Get's never-null rule.
  if (!next) next = std::make_shared<const ErpWorking>();
  std::lock_guard<std::mutex> lock(working_mutex);
  working = std::move(next);
}

ErpWorking ConfigureERP(const ErpFile& file, const ErpWorking& previous, bool show_box, MakorSetup* makor) {
  // Copying the previous snapshot keeps the fields of the other kinds, such as the FTP host, when
  // the type changes.
  ErpWorking w = previous;
  w.type = ErpTypeOf(file.default_name, previous.type);
  w.override_option = file.override_option;
  w.stages = file.stages;
  // A DEFAULT that names no section leaves the record's values as they were.
  w.current.name = file.default_name;
  for (int k = 0; k < kErpKindCount; ++k) {
    // All ten names are compared, including "-- NO ERP --", so that section's record can also
    // become current.
    if (file.default_name != ErpKindNames()[k]) continue;
    w.current = file.records[k];
    w.current.name = ErpKindNames()[k];
  }
  if (!w.current.url.empty() && w.current.url.back() == '/') w.current.url.pop_back();

  const ErpRecord& r = w.current;
  switch (w.type) {
    case kErpScriptApi:
      w.http_url = r.url;
      w.http_user = r.user;
      w.http_password = r.password;
      w.script_file = r.script;
      w.xml_format = r.format;
      break;
    case kErpMakor:
      ConfigureMakor(w, file.override_option, show_box, makor);
      break;
    case kErpRazor:
    case kErpAuditBench:
      w.razor_user = r.user;
      w.razor_password = r.password;
      // Clearing script_file stops a script from an earlier Script API setup from carrying over.
      w.script_file.clear();
      break;
    case kErpFtp:
      // The port stays 21 when the URL names none.
      SplitFtpHost(r.url, w.ftp_host, w.ftp_port);
      w.ftp_user = r.user;
      w.ftp_password = r.password;
      w.ftp_folder = r.misc;
      w.script_file.clear();
      break;
    case kErpHttpPost:
      w.http_url = r.url;
      w.http_user = r.user;
      w.http_password = r.password;
      w.script_file.clear();
      break;
    // Custom, IQ Reseller, CycleLution and no ERP change only the type, the stages, the override
    // and the current record.
    default:
      break;
  }
  return w;
}
