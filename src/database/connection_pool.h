// Connections kept open between the systems of one export: a writer takes one, writes a
// system on it and gives it back, unless the write lost it. No more are made than writers
// ever held at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/db_backend.h"

class ConnectionPool {
 public:
  ConnectionPool(DatabaseProfile profile, std::string caller);
  // An idle connection, else a new one; null, with `failure` saying why, when none can be made.
  std::unique_ptr<DbConnection> Take(DbResult& failure);
  void Give(std::unique_ptr<DbConnection> connection);

 private:
  const DatabaseProfile profile_;
  const std::string caller_;
  std::mutex mutex_;  // guards idle_; never held while connecting
  std::vector<std::unique_ptr<DbConnection>> idle_;
};
