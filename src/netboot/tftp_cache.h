// The in-memory cache of the small boot files. The cache is an immutable snapshot: a rebuild
// or a clear makes a new one and swaps it in, and every reader (a TFTP transfer, an HTTP boot
// answer) holds the snapshot it started with, so bytes are never freed while they are sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "netboot/tftp_path.h"
#include "platform/http_front.h"

struct TftpCacheRecord {
  std::string path;  // "tftp\x64\boot\bcd": relative to the server folder, lower-cased
  std::string name;  // file name, case kept
  int type = 0;      // 0 any client (fonts), 6 x86, 9 x64, 11 arm64
  std::shared_ptr<const std::string> data;
  // HTTP boot's answer carrying these bytes, built with the record so that requests only
  // queue it.
  std::shared_ptr<const HttpPrepared> http_answer;
};

struct TftpCache {
  std::vector<TftpCacheRecord> records;
  // The record named exactly `name` whose type is 0 or `architecture` (any type when the
  // architecture is 0); null when none holds bytes.
  const TftpCacheRecord* FindByName(const std::string& name, int architecture) const;
  // The record whose lower-cased path equals `lower_path`; null when none holds bytes.
  const TftpCacheRecord* FindByPath(const std::string& lower_path) const;
};

// The boot files the cache holds, as path texts relative to the server folder.
struct TftpCacheEntry {
  const char* path;
  int type;
};
const std::vector<TftpCacheEntry>& TftpCacheTable();

// The snapshot in use now (empty before the first build); never null.
std::shared_ptr<const TftpCache> TftpCacheSnapshot();

// Reads every file of the table below `root` (the server folder) into a new snapshot and
// swaps it in; logs the table and warns the operator about missing files. Returns the count.
int TFTP_CacheFiles(const std::string& root, const TftpImages& images);
// Builds the cache when none is built (the first TFTP server to bind port 69 does it).
void TftpEnsureCache(const std::string& root, const TftpImages& images);
// Reads the files again into a new snapshot when one is built, also when that build found
// no file; the snapshot in use stays until the new one replaces it. Returns the count, or -1
// (nothing done) when no cache is built: never since the start, or cleared since.
int TftpReloadCache(const std::string& root, const TftpImages& images);
// Swaps in an empty snapshot, no longer counted as built; bytes go when their last reader
// lets go.
void TftpClearCache();

// Reads one file into `records` when no record of the same name and type exists. 1 cached, 0 not.
int TFTP_CacheFile(std::vector<TftpCacheRecord>& records, const std::string& root, const std::string& path, int type);
