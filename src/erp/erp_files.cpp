/*
 * Builds paths in the override folder's Config subfolder and saves ERP files there, making the
 * folder first.
 */
#include "erp/erp_files.h"

#include "platform/fs.h"
#include "platform/state.h"

std::string ErpConfigFilePath(const std::string& name) {
  std::string folder = State().override_folder;
  // An empty override folder gives the relative path "Config\name".
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "Config\\" + name;
}

bool SaveErpConfigFile(const std::string& name, const std::string& text) {
  fs::CreateDirectories(ErpConfigFilePath(""));
  return fs::SaveFile(ErpConfigFilePath(name), text);
}
