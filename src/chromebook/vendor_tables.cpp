// Vendor ids of MMC and NVMe storage and the memory makers by part-number prefix.
#include <cstring>

#include "chromebook/device_tables.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

// Pairs a numeric maker or vendor id with the name shown for it; several ids may share one name.
struct IdName {
  unsigned id;
  const char* name;
};

const IdName kMmcMakers[] = {
    {0x1, "Panasonic"}, {0x2, "Toshiba"},   {0x3, "SanDisk"},        {0x1b, "Samsung"},
    {0x1d, "AData"},    {0x27, "Phison"},   {0x28, "Lexar"},         {0x31, "Silicon Power"},
    {0x41, "Kingston"}, {0x74, "Transcend"}, {0x76, "Patriot"},      {0x82, "Sony"},
    {0x9c, "Angelbird"}, {0x11, "Toshiba"}, {0x15, "Samsung"},       {0x45, "SanDisk"},
    {0x90, "Hynix"},    {0x70, "Kingston"}, {0x88, "Generic"},
};

const IdName kNvmeVendors[] = {
    {0x25e, "Solidigm"}, {0x1028, "Dell"},     {0x1054, "Hitachi"},  {0x106b, "Apple"},
    {0x10cf, "Fujitsu"}, {0x1179, "Toshiba"},  {0x1e0f, "Toshiba"},  {0x126f, "Adata"},
    {0x1cc1, "Adata"},   {0x1344, "Micron"},   {0x144d, "Samsung"},  {0x14a4, "Lite-on"},
    {0x15b7, "WDC"},     {0x1b96, "WDC"},      {0x17aa, "Lenovo"},   {0x192a, "Bitmicro"},
    {0x1987, "Phison"},  {0x1b4b, "Marvell"},  {0x1bb1, "Seagate"},  {0x1c5c, "Hynix"},
    {0x1cfa, "Corsair"}, {0x1d79, "Transcend"}, {0x1dee, "Biwin"},   {0x1e3a, "Cactus"},
    {0x1e95, "SSSTC"},   {0x2646, "Kingston"}, {0x8086, "Intel"},    {0xc0a9, "Crucial"},
};

}  // namespace

int LookupCodename(const std::string& product_name) {
  // Only the text before the first '-' is compared, without regard to case; with no '-', find
  // gives npos and the whole name is used. For example, "Foo-Bar" is looked up as "foo".
  std::string name = LowerCase(product_name.substr(0, product_name.find('-')));
  int count = 0;
  // CodenameRows sets count to the number of rows it returns.
  const CodenameRow* rows = CodenameRows(count);
  for (int i = 0; i < count; ++i) {
    if (LowerCase(rows[i].codename) == name) return i;
  }
  return -1;
}

std::string MmcVendorName(unsigned id) {
  for (const IdName& row : kMmcMakers) {
    // The table is scanned in order and the first matching id wins.
    if (row.id == id) return row.name;
  }
  return "Unknown";
}

std::string NvmeVendorName(unsigned vid) {
  for (const IdName& row : kNvmeVendors) {
    if (row.id == vid) return row.name;
  }
  // An id not in the table becomes "VID" with lowercase hex digits: 0x1234 gives "VID1234".
  return FormatText("VID%x", vid);
}

std::string MemoryMakerByPart(const std::string& part_number) {
  // A part number shorter than two characters gives a shorter prefix, which matches none of the
  // cases below.
  std::string prefix = part_number.substr(0, 2);
  if (prefix == "H5" || prefix == "H9" || prefix == "HM") return "Hynix";
  if (prefix == "K4" || prefix == "M4") return "Samsung";
  if (prefix == "MT") return "Micron";
  // Empty when no prefix matches.
  return std::string();
}
