// Finding the driver of each device a client sends.
#pragma once

#include <string>
#include <vector>

#include "clientlink/services.h"
#include "imaging/driver_record.h"

struct DriverLookupOutcome {
  std::vector<std::string> lines;  // the device list: the summary line, 97 "-", "", one per device
  std::string status;              // " Last Access:  %s  at   %s %s"
  int matches = 0;
  int missing = 0;
};

// Classifies and upper-cases each device's ID and fills its driver path, class index and
// found flag from `index`; `key` is the client's serial for the summary line.
DriverLookupOutcome DriverLookup(const DriverIndex& index, const std::string& key,
                                 std::vector<DeviceEntry>& devices, int architecture_bits, int os_bits);
