// An eventfd that one thread raises to end another's wait in poll or epoll: a request was
// handed over, or the server stops.
#pragma once

class TftpWakeup {
 public:
  TftpWakeup();
  ~TftpWakeup();
  TftpWakeup(const TftpWakeup&) = delete;
  TftpWakeup& operator=(const TftpWakeup&) = delete;

  int Fd() const { return fd_; }
  void Raise();
  // Takes back every raise so far, once the waiter has looked at what it was woken for.
  void Clear();

 private:
  int fd_;
};
