// What a command handler works with: the session's connection, its port and its quiet flag.
#pragma once

#include <string>

#include "clientlink/connection.h"

struct Session {
  Connection& link;
  int port;
  bool quiet = false;  // set by the frequent commands (see IsQuietCommand)
};

// Capacities of the messages a handler receives: a short word (command, code, size), a key
// (63 characters), and any other single text.
constexpr size_t kWordCapacity = 64;
constexpr size_t kKeyCapacity = 64;
constexpr size_t kTextCapacity = 4096;

// Writes `text` when the log level is at least `level` (the client link's detail lines).
void LinkLog(int level, const std::string& text, int stamped = 0);
