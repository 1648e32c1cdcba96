// The peers that see the override folder as the clients do: Samba serving it over SMB from a
// network namespace of the test's own, and inotifywait watching the folder for each change.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Why the SMB peer cannot run here ("" when it can): it needs root, smbd, smbclient and ip.
std::string SmbPeerMissing();
// Why the watch cannot run here ("" when it can).
std::string WatchPeerMissing();

// smbd in a fresh network namespace with only its loopback, serving `folder` read-only to
// guests as the share "override" with case-insensitive names, its whole state (private,
// lock, pid, state, cache folders, log) in `work`. The namespace goes with the peer.
class SmbSharePeer {
 public:
  SmbSharePeer() = default;
  SmbSharePeer(const SmbSharePeer&) = delete;
  ~SmbSharePeer() { Stop(); }

  // "" once port 445 accepts inside the namespace; otherwise what went wrong.
  std::string Start(const std::string& work, const std::string& folder);
  // smbclient inside the namespace, as a guest: `command` (smbclient's -c) on the share;
  // the exit code, smbclient's output in `output`.
  int Client(const std::string& command, std::string& output);
  // Stops smbd and every process left in the namespace, then deletes the namespace.
  void Stop();
  std::string ServerLog() const;

 private:
  bool Accepts();

  std::string namespace_;
  std::string work_;
  std::string config_;
  pid_t pid_ = -1;
};

// inotifywait -m -r on a folder: one line "EVENTS PATH" per event (EVENTS as inotifywait
// joins them, e.g. "CLOSE_WRITE,CLOSE"), kept in arrival order.
class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  ~FolderWatch() { Stop(); }

  // True once inotifywait reports "Watches established.".
  bool Start(const std::string& folder);
  // Waits until `count` lines equal `line`; whether they came.
  bool WaitForLines(const std::string& line, size_t count);
  std::vector<std::string> Lines();
  void Stop();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};
