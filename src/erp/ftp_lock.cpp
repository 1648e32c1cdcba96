/*
 * One process-wide timed mutex that serializes every FTP transfer.
 */
#include "erp/ftp_lock.h"

std::timed_mutex& FtpLock() {
  static std::timed_mutex lock;
  return lock;
}
