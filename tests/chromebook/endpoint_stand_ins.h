// What the stand-ins of endpoint_stand_ins.cpp (in place for every test of the program)
// record for the tests to read.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct CreateLogsCall {
  int index = 0;
  std::string serial;
  uint64_t run_id = 0;
};

// Every Chromebook_CreateLogs call so far.
std::vector<CreateLogsCall> CreateLogsCalls();
