// "mervox_local.ini" in the override folder's "config": this bench's prompt values, system
// identity and operator, read by the clients next to their profile.
#pragma once

#include <string>

// The serial-number override switch the system-identity dialog sets (kept for this run).
void SetSerialNumberOverride(int value);
int SerialNumberOverride();

// The file's text (LF line ends) from the server settings, the switch and `operator_name`.
std::string FormatLocalClientINI(const std::string& operator_name);

// Writes the file; nothing without an override folder. Returns false when it could not be
// written.
bool SaveLocalClientINI();

// The "Set Location Data" dialog was confirmed: keeps the values in the server settings,
// saves them and rewrites the clients' local file.
void SetLocationData(const std::string& name, const std::string& location1, const std::string& location2,
                     int serial_number_override);
// The "Set Client Prompt Values" dialog was confirmed (four values).
void SetClientPromptValues(const std::string (&prompts)[4]);
