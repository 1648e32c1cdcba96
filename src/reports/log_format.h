// The fixed texts of the device-log layout that writers and readers must agree on.
#pragma once

#include <string>

inline const std::string kLogHeaderLine(66, '=');
inline const std::string kLogSeparator(76, '=');

constexpr const char* kStartedMarker = "Data Erasure Started";
constexpr const char* kDeviceInformation = "Device Information:";
constexpr const char* kResultsLabel = " Erasure Results :";
constexpr const char* kShortReasonLabel = "ShortReason :";

// Certification labels, in the order verification looks for them.
constexpr const char* kHashLabelV1 = "Certification Hash ";
constexpr const char* kHashLabelV2 = "Certification Hash2";
constexpr const char* kHashLabelLegacy = "Certification HashL";

// A log is only reported when the start marker stands within this many leading bytes.
constexpr size_t kStartedMarkerWindow = 200;
