/*
 * Hands out idle connections last in, first out, under the mutex, and opens a new one through
 * ZPX_DB_Init outside the lock when none is idle.
 */
#include "database/connection_pool.h"

#include <utility>

ConnectionPool::ConnectionPool(DatabaseProfile profile, std::string caller)
    : profile_(std::move(profile)), caller_(std::move(caller)) {}

std::unique_ptr<DbConnection> ConnectionPool::Take(DbResult& failure) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<DbConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  return ZPX_DB_Init(profile_, caller_, failure);
}

void ConnectionPool::Give(std::unique_ptr<DbConnection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(connection));
}
