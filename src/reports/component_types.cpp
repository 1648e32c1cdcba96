/*
 * Maps component type codes to a short label name and a system-XML element name, and maps
 * component element tags to codes. kTypes holds the rows that ComponentTypes hands out and that
 * FindComponentType and ComponentCodeByElementName scan in table order. kTagCodes is a separate
 * tag-to-code list that only ComponentCodeByTag uses. Each look-up takes the first row that
 * matches, and each has its own answer for no match.
 */
#include "reports/component_types.h"

#include <cstring>

namespace {

// Rows are not in code order, and short names repeat: 38 and 23 are both "WIFI", and 3 to 8 are
// all "Optical". Short names therefore cannot serve as keys. Element names and codes are distinct
// in every row.
const ComponentType kTypes[] = {
    {1, "CPU", "Processor"},          {2, "MEM", "Memory"},
    {9, "VID", "Video Adapter"},      {10, "AUD", "Audio Device"},
    {15, "NET", "Network Device"},    {38, "WIFI", "Wifi"},
    {23, "WIFI", "Wireless"},         {14, "HBA", "Storage Controller"},
    {18, "USB", "USB Controller"},    {27, "USBD", "USB_Device"},
    {13, "FLSH", "Flash Reader"},     {21, "MGMT", "Management"},
    {16, "FWIR", "Firewire 1394"},    {39, "BLUE", "Bluetooth"},
    {22, "MDIA", "Multimedia"},       {17, "CARD", "Cardbus"},
    {19, "SER", "Serial"},            {20, "PAR", "Parallel"},
    {12, "MODM", "Modem"},            {11, "DOCK", "Docking Station"},
    {26, "DAQ", "Data Aquisition"},   {25, "CRPT", "Encryption"},
    {24, "I20", "I20"},               {3, "Optical", "CDROM Reader"},
    {4, "Optical", "CDROM Writer"},   {5, "Optical", "DVD Reader"},
    {6, "Optical", "DVD Writer"},     {7, "Optical", "BluRay Reader"},
    {8, "Optical", "BluRay Writer"},  {29, "BATT", "Battery"},
    {30, "HID", "Human-Interface Device"}, {31, "MON", "Monitor"},
    {33, "CAM", "Webcam"},            {35, "FNGR", "Fingerprint"},
    {34, "TUCH", "Touchscreen"},      {36, "GPS", "GPS"},
    {37, "CELL", "Mobile Data"},      {32, "STOR", "Storage"},
    {28, "", "Uncategorized"},
};
// Ties the row count that ComponentTypes reports to 39. Adding or removing a row fails the build
// until this number is changed.
static_assert(sizeof kTypes / sizeof kTypes[0] == 39);

struct TagCode {
  const char* tag;
  int code;
};

// Tags use underscores where element names use blanks ("Video_Adapter" against "Video Adapter"),
// and some differ in wording ("CD_Reader" against "CDROM Reader"). For that reason tags are
// matched against this list and not against kTypes.
const TagCode kTagCodes[] = {
    {"Processor", 1},       {"Memory", 2},           {"Video_Adapter", 9},
    {"Audio_Device", 10},   {"Network_Device", 15},  {"Storage_Controller", 14},
    {"USB_Controller", 18}, {"Flash_Reader", 13},    {"Management", 21},
    {"CD_Reader", 3},       {"CD_Writer", 4},        {"DVD_Reader", 5},
    {"DVD_Writer", 6},      {"Firewire_1394", 16},   {"Multimedia", 22},
    {"Wireless", 23},       {"I20", 24},             {"Encryption", 25},
    {"Data_Aquisition", 26}, {"Docking_Station", 11}, {"Serial", 19},
    {"Parallel", 20},       {"Modem", 12},           {"Cardbus", 17},
    {"USB_Device", 27},     {"Uncategorized", 28},   {"Webcam", 33},
    {"Fingerprint", 35},    {"Touchscreen", 34},     {"GPS", 36},
    {"Mobile_Data", 37},    {"WiFi", 38},            {"Bluetooth", 39},
    {"Optical", 40},        {"Battery", 29},
};

}  // namespace

const ComponentType* ComponentTypes(int* count) {
  // count may be null when the caller only wants the table pointer.
  if (count != nullptr) *count = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);
  return kTypes;
}

const ComponentType* FindComponentType(int code) {
  for (const ComponentType& t : kTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

int ComponentCodeByElementName(const std::string& element_name) {
  for (const ComponentType& t : kTypes) {
    // The comparison is exact and case-sensitive, so "processor" or "Video_Adapter" finds no row
    // and gives 255.
    if (element_name == t.element_name) return t.code;
  }
  return kUnknownComponentType;
}

int ComponentCodeByTag(const std::string& tag) {
  for (const TagCode& t : kTagCodes) {
    if (tag == t.tag) return t.code;
  }
  return 0;
}
