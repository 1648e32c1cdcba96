/*
 * Gives each test a temp server folder whose override subfolder is named, with a trailing slash,
 * in the global state, plus a hosts.ini carrying the wrapper script and no ERP in force. TearDown
 * undoes each of these so the next test starts from defaults.
 */
#include "erp/erp_fixture.h"

#include <memory>

#include "erp/wrapper_script.h"
#include "foundation/hosts.h"
#include "platform/fs.h"
#include "platform/state.h"

void ErpFolderTest::SetUp() {
  TempFolderTest::SetUp();
  override_ = folder_ + "/MERVO_override";
  fs::CreateDirectories(override_);
  State().override_folder = override_ + "/";
  WriteHosts();
  UseErp(kErpNone);
}

void ErpFolderTest::TearDown() {
  State().override_folder.clear();
  SetErpWorking(std::make_shared<ErpWorking>());
  // Deleting hosts.ini before LoadHosts makes the reload drop this fixture's hosts and wrapper.
  std::remove((folder_ + "/config/hosts.ini").c_str());
  LoadHosts();
  TempFolderTest::TearDown();
}

void ErpFolderTest::UseErp(int type, const std::function<void(ErpWorking&)>& fill) {
  ErpWorking w;
  w.type = type;
  if (fill) fill(w);
  SetErpWorking(std::make_shared<ErpWorking>(w));
}

void ErpFolderTest::WriteHosts(const std::string& more) {
  WriteFile("config/hosts.ini",
            "[HOSTS]\nINGRAM = \"ingram.test\"\nSIMS = \"sims.test\"\n" + more + InstallWrapperScript(folder_));
  LoadHosts();
}
