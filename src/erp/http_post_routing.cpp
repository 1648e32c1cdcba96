// The deferred queue's HTTP_POST and EBAY_UPLOAD work: the configured URL chooses a fixed
// service flow, and any other URL is left to the scripted POST.
#include <string>

#include "database/active_database.h"
#include "erp/erp_settings.h"
#include "erp/http_services.h"
#include "erp/script_engine.h"
#include "foundation/log.h"
#include "foundation/secret_mask.h"

int ERP_Process_HTTP_POST_Request(const std::string& request, const std::string& key) {
  const std::string url = GetErpWorking()->http_url;
  WriteLog(MaskSecrets(url) + "\n", 0);
  if (UrlHasIngramWord(url)) {
    WriteLog("ERP_Process_HTTP_POST_Request: Ingram\n", 0);
    return Ingram_DeviceUpload(request);
  }
  if (UrlHasSimsWord(url)) {
    WriteLog("ERP_Process_HTTP_POST_Request: Vadis\n", 0);
    return SimsRefreshKey(request);
  }
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  if (UrlHasSheetsWord(url) || (model != nullptr && UrlHasSheetsWord(model->profile.server))) {
    WriteLog("ERP_Process_HTTP_POST_Request: GoogleSheets\n", 0);
    return GoogleSheetsUpload(request, key);
  }
  WriteLog("ERP_Process_HTTP_POST_Request: scripting\n", 0);
  return ScriptedHttpPost(request);
}
