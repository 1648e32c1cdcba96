// A client's snapshot into its client entry: the two texts (serial number, model), the
// counters, the running state and the screen picture, which the monitor shows in the slot.
#pragma once

#include <string>

#include "clientlink/services.h"

// The picture as a BMP file: a file header before the information header and exactly the
// rows it describes. "" when the header does not fit the pixel bytes.
std::string EncodeSnapshotBmp(const std::string& header, const std::string& pixels);

// Stores the snapshot and tells the monitor. A picture that is missing or does not fit its
// header leaves the entry's old picture and logs one line.
void StoreSnapshot(const SnapshotUpdate& update);
