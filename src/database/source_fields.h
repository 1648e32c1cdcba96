// The source-field values of each mapping group, behind SourceFieldValue.
#pragma once

#include <string>

#include "database/sql_values.h"

std::string DeviceFieldValue(const std::string& field, const RowContext& row);
std::string SystemFieldValue(const std::string& field, const RowContext& row);
std::string TestFieldValue(const std::string& field, const RowContext& row);
std::string PricingFieldValue(const std::string& field, const RowContext& row);
std::string UserFieldValue(const std::string& field, const RowContext& row);

// The device a row's device-group values come from: its own, else the system's first.
const report_device_struct* RowDevice(const RowContext& row);
// The system serial number as rows key systems by it.
std::string SystemSerial(const report_system_struct& sys);
