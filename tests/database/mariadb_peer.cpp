/*
 * Reads the peer's KEY=VALUE file into a MariaDbPeer and builds connection profiles from it.
 * LoadMariaDbPeer has to succeed before either profile builder gets meaningful fields.
 * UniqueTableName joins the process id and a per-process counter. That way, parallel test
 * processes and threads sharing one server never pick the same table.
 */
#include "database/mariadb_peer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>

bool LoadMariaDbPeer(MariaDbPeer& peer) {
  const char* root = std::getenv("HB_MARIADB_ROOT");
  std::string path = std::string(root ? root : "/tmp/hb-mariadb") + "/peer.env";
  std::ifstream file(path);
  if (!file) {
    // A missing file counts as a test failure only when HB_NO_PEERS is unset; otherwise the caller
    // just gets false.
    if (!std::getenv("HB_NO_PEERS")) {
      ADD_FAILURE() << "no MariaDB peer (" << path << "): run scripts/peers.d/mariadb start, or set HB_NO_PEERS";
    }
    return false;
  }
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(file, line);) {
    size_t equals = line.find('=');
    // Each line is split at the first '=', so a value may itself contain '='. Lines without '='
    // are skipped, and a repeated key keeps its last value.
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  peer.host = values["HOST"];
  // A key absent from the file reads as an empty string, so a missing PORT becomes 0.
  peer.port = std::atoi(values["PORT"].c_str());
  peer.socket = values["SOCKET"];
  peer.user = values["USER"];
  peer.password = values["PASSWORD"];
  peer.database = values["DATABASE"];
  peer.odbc_dsn = values["ODBC_DSN"];
  peer.odbcsysini = values["ODBCSYSINI"];
  peer.odbcini = values["ODBCINI"];
  return true;
}

DatabaseProfile MySqlPeerProfile(const MariaDbPeer& peer) {
  DatabaseProfile profile;
  profile.port = peer.port;
  profile.server = peer.host;
  profile.database = peer.database;
  profile.user = peer.user;
  profile.password = peer.password;
  return profile;
}

// Sets the two ODBC variables for the whole process, overwriting earlier values, so the driver
// manager finds the peer's DSN when the profile connects.
DatabaseProfile OdbcPeerProfile(const MariaDbPeer& peer) {
  ::setenv("ODBCSYSINI", peer.odbcsysini.c_str(), 1);
  ::setenv("ODBCINI", peer.odbcini.c_str(), 1);
  DatabaseProfile profile;
  // The port is fixed here, and the server field carries the DSN name instead of a host.
  profile.port = 1433;
  profile.server = peer.odbc_dsn;
  profile.database = peer.database;
  profile.user = peer.user;
  profile.password = peer.password;
  return profile;
}

std::string UniqueTableName(const std::string& stem) {
  static std::atomic<int> next{0};
  return stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(next++);
}
