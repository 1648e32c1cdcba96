/*
 * Wraps a non-blocking eventfd: Raise adds one to its counter and Clear reads the whole count back
 * to zero, so many raises wake a waiter once.
 */
#include "netboot/tftp_wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

TftpWakeup::TftpWakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TftpWakeup::~TftpWakeup() {
  if (fd_ >= 0) ::close(fd_);
}

void TftpWakeup::Raise() {
  uint64_t one = 1;
  ssize_t ignored = ::write(fd_, &one, sizeof one);
  (void)ignored;
}

void TftpWakeup::Clear() {
  uint64_t count;
  ssize_t ignored = ::read(fd_, &count, sizeof count);
  (void)ignored;
}
