// The look-up tables the parser names devices with: board codenames, MMC and NVMe vendor ids,
// memory makers by part-number prefix, and the processor-name normalisers.
#pragma once

#include <string>

struct CodenameRow {
  const char* codename;
  const char* manufacturer;
  const char* model;
};

// The codename table and its row count.
const CodenameRow* CodenameRows(int& count);

// The first row whose codename equals `product_name` cut at its first "-", both compared in
// small letters; -1 when none.
int LookupCodename(const std::string& product_name);

// The maker of an MMC manufacturer (or OEM) id; "Unknown" for an id not in the table.
std::string MmcVendorName(unsigned id);
// The maker of an NVMe PCI vendor id; "VID%x" for an id not in the table.
std::string NvmeVendorName(unsigned vid);
// The maker named by the first two characters of a memory part number; "" when none.
std::string MemoryMakerByPart(const std::string& part_number);

// A processor name broken into what reports show. Family starts as "unknown", model as "CPU".
struct CpuDescription {
  std::string family = "unknown", model = "CPU", speed, generation;
};

// Breaks the record's processor name by its vendor ("Intel", "AMD", "ARM"; others are kept
// whole as the model). `speed` is the fall-back speed. Logs "%s / %s /%s\n" into `log`.
CpuDescription NormaliseCpu(const std::string& vendor, const std::string& model_name,
                            const std::string& speed, std::string& log);
