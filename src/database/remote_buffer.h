// A client's database buffer read into its statements, without touching a database: the
// version-2 table groups, or the system, component and device sections of older buffers.
#pragma once

#include <string>
#include <vector>

// At most this many groups, components or devices are read from one buffer; a larger count
// is cut (the caller logs it).
constexpr int kMaxBufferItems = 1024;

struct RemoteTableStatements {
  std::string lookup, insert, update;  // SQL_%d_TEST, SQL_%d_NEW, SQL_%d_UPDATE
};

struct RemoteDeviceStatements {
  std::string serial, insert, update;  // QSN%d, QNEW%d, QUPDATE%d
};

struct RemoteBuffer {
  std::string profile;  // TEMPLATE: the profile the client built the statements for
  int version = 0;
  int declared_count = 0;  // the largest COUNT or TABLECOUNT the buffer states
  std::vector<RemoteTableStatements> tables;  // version 2
  int system_count = 0;
  std::string system_insert, system_update;  // QNEW0, QUPDATE0
  std::vector<std::string> components;
  std::vector<RemoteDeviceStatements> devices;
  bool Cut() const { return declared_count > kMaxBufferItems; }
};

RemoteBuffer ParseRemoteBuffer(const std::string& text);
