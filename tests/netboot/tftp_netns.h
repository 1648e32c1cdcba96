// A bench network in two namespaces of its own: the real server in one, on a veth with the
// bench address 10.100.1.1/24, and the client side in the other, a bridge joining the veth's
// peer and a tap device for a virtual machine. Everything is removed again, and namespaces
// that a crashed earlier run left behind are removed at the next start.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class BootNetwork {
 public:
  BootNetwork();
  ~BootNetwork();

  // False when the namespaces could not be made (not root, no veth or bridge support).
  bool Up();
  // Starts the server headless in its namespace, running in `folder`; its output goes to
  // `output`. Returns its pid.
  pid_t StartServer(const std::string& folder, const std::string& output);
  // Runs argv in the client namespace and waits at most `timeout_ms`; the exit code.
  int RunInClient(const std::vector<std::string>& argv, int timeout_ms, const std::string& output);
  // Starts argv in the client namespace without waiting; killed at teardown.
  pid_t SpawnInClient(const std::vector<std::string>& argv, const std::string& output);
  // Gives the client side the address `cidr` on its bridge (for clients without DHCP).
  bool AddClientAddress(const std::string& cidr);

  const std::string& ServerNamespace() const { return server_ns_; }
  const std::string& ClientNamespace() const { return client_ns_; }
  const std::string& Tap() const { return tap_; }

 private:
  pid_t Spawn(const std::string& ns, const std::vector<std::string>& argv, const std::string& output);
  void Down();

  std::string server_ns_, client_ns_, tap_;
  std::vector<pid_t> children_;
  bool up_ = false;
};
