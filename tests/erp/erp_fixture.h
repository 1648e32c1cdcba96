// A server folder with an override folder beside it, the wrapper script and the service
// words of config/hosts.ini, and the ERP in force chosen per test.
#pragma once

#include <functional>
#include <string>

#include "erp/erp_settings.h"
#include "support/temp_folder.h"

class ErpFolderTest : public TempFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes `type` the ERP in force, with `fill` setting its working values.
  void UseErp(int type, const std::function<void(ErpWorking&)>& fill = {});
  // Rewrites config/hosts.ini: the wrapper, INGRAM "ingram.test", SIMS "sims.test" and `more`.
  void WriteHosts(const std::string& more = "");

  std::string Log() { return ReadFile("HBserver.log"); }
  std::string WrapperArgs() { return ReadFile("wrapper-args.txt"); }

  std::string override_;  // the override folder as the file system names it
};
