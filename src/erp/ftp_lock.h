// The FTP lock: one transfer at a time, from login to logout, across the whole server.
#pragma once

#include <mutex>

#include "foundation/timed_lock.h"

// A transfer waits this long for the lock; after that it does not run at all.
constexpr std::chrono::seconds kFtpLockWait{10};

std::timed_mutex& FtpLock();
