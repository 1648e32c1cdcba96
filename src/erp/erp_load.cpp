/*
 * Reads the ERP settings file and builds a new working ERP state from it on top of the current
 * one. It then publishes that state and logs the result with the product's script options.
 */
#include "erp/erp_settings.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "profiles/product_store.h"

void LoadERPSettings() {
  std::optional<std::string> text = LoadSettingsText(ErpFilePath());
  // When the settings text cannot be loaded, the working state in force stays and nothing is
  // logged.
  if (!text) return;
  auto working = std::make_shared<const ErpWorking>(ConfigureERP(ParseErpFile(*text), *GetErpWorking(), false));
  // A new const object replaces the shared one, so a reader still holding the old pointer keeps
  // that whole state.
  SetErpWorking(working);

  WriteLogF(0, "ERP_Default = %d, ERP_Defaultname = %s, ERP_DefaultURL = %s, ERP_HTTP_Host = %s, MakorURL = %s\n",
            working->type, working->current.name.c_str(), working->current.url.c_str(), working->http_url.c_str(),
            working->makor_url.c_str());
  std::string stages = "ERP_DoStage_List = ";
  // Stages are joined as "1 / 2 / ", with a trailing separator.
  for (int stage : working->stages) stages += FormatText("%d / ", stage);
  WriteLog(stages + "\n", 0);
  std::shared_ptr<const ProductSettings> product = GetProductSettings();
  WriteLogF(0, "Other scripts: Use Startup (%d) %s,  Use PostDiag (%d) %s,\n", product->use_systemdb_script,
            product->systemdb_script.c_str(), product->use_system_post_diag_script,
            product->system_post_diag_script.c_str());
  WriteLogF(0, "               DrivePre (%d) %s,  DrivePost (%d) %s\n\n", product->use_preprocess_script,
            product->pre_process_script.c_str(), product->use_post_process_script,
            product->post_process_script.c_str());
}
