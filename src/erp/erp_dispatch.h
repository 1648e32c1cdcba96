// Routing of the ERP material clients send (XML files, status files, option lists, method
// and instruction look-ups) to the transport of the ERP in force.
#pragma once

#include <string>

#include "profiles/profile_hooks.h"

// MAKOR_XML upload; `path` relative to the override folder or absolute, and it must resolve
// inside the override folder. Returns the transport's result (Makor: RunMakorWrapper's,
// Razor/FTP: Ftpsock_Put's, HTTP POST: 0 or the SIMS notification's), 0 with no ERP.
int UploadERPXML(const std::string& path);
// MAKOR_STATUS status-file upload for Razor and FTP.
int ERP_SendDeviceStatus(int caller, const std::string& path);
// FTP upload for Razor and plain FTP (kFtpDone, kFtpRetry, kFtpRefused; 0 for other ERPs).
int ERP_UploadXML(const std::string& path, const std::string& remote_folder = "");
// Writes one option-list file ("Config/PXEProfiles.xml"...) and uploads it (Razor only).
void PublishOptionList(OptionList kind);
// Razor erasure-method look-up: 1 with `method` filled (possibly empty), 0 or -1 otherwise.
int ERP_GetErasureMethod(const std::string& name, std::string& method);
// Razor instruction download into the override folder's "Instructions": 1 when logged in
// (`file_name` emptied when the download failed), 0 otherwise.
int ERP_GetInstructionXML(std::string& file_name);
// The deferred queue's work for MAKOR_XML (4) and MAKOR_STATUS (5): a queue result (0
// success, 1 retry, -1 or other failure).
int ProcessERPQueueItem(int kind, const std::string& data, const std::string& key);
