// The private MariaDB server that scripts/peers.d/mariadb starts before the tests, as profiles
// for either connector, and table names no other test uses.
#pragma once

#include <cstdlib>
#include <string>

#include "database/db_profile.h"

struct MariaDbPeer {
  std::string host, socket, user, password, database, odbc_dsn, odbcsysini, odbcini;
  int port = 0;
};

// Reads the peer's file (HB_MARIADB_ROOT, default /tmp/hb-mariadb, "peer.env"). Without it
// the test fails, unless HB_NO_PEERS is set; then the caller skips.
bool LoadMariaDbPeer(MariaDbPeer& peer);

// A MySQL-kind profile on the peer's TCP port.
DatabaseProfile MySqlPeerProfile(const MariaDbPeer& peer);
// A SQL Server-kind profile naming the peer's ODBC data source; points this process's ODBC
// at the peer's private ODBC files.
DatabaseProfile OdbcPeerProfile(const MariaDbPeer& peer);

// "<stem>_<process>_<n>", unique among the tests running side by side.
std::string UniqueTableName(const std::string& stem);

// In a test body: loads the peer into `peer` or ends the test (failed, or skipped under
// HB_NO_PEERS).
#define HB_REQUIRE_MARIADB(peer)                          \
  do {                                                    \
    if (!LoadMariaDbPeer(peer)) {                         \
      if (std::getenv("HB_NO_PEERS")) GTEST_SKIP();       \
      return;                                             \
    }                                                     \
  } while (false)
