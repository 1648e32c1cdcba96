// hbserver db-export [--folder DIR] [--profile NAME] LOG...: writes the systems of device
// logs to a database profile without starting a server; and the upload step of finished
// Chromebooks and completed systems, which keeps a system it could not write in the queue.
#pragma once

#include <string>

struct report_system_struct;
struct report_device_struct;

// argv[1] is "db-export". Prints "<LOG>: OK" or "<LOG>: FAILED: <reason>" per log, in the
// order given. Returns 0 when every log was written, 1 when any was not, 2 for bad arguments,
// a folder that cannot be entered or a profile that cannot be loaded (nothing written then).
int RunDbExport(int argc, char** argv);

// Uploads a system to profile `profile` ("" for the one in force); when the database cannot
// be reached the system's statements go to the deferred queue as a database buffer. True
// when written or queued.
bool UploadSystemOrDefer(const std::string& profile, const report_system_struct& sys, const report_device_struct* dev);

// Fills the upload steps of the Chromebook end of run and of completed systems.
void RegisterDatabaseUploads();
