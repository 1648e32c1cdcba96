// The catalogue of parameters a grade can test: program measurements, common SMART
// attributes and further SMART attributes, each for the drive interfaces that report it.
// The same SMART number can stand in several entries; an entry is told apart by its name
// and vendor.
#pragma once

#include <string>
#include <vector>

// Interface mask bits.
constexpr int kCatalogueAta = 1;
constexpr int kCatalogueScsi = 2;
constexpr int kCatalogueNvme = 4;

struct GradeCatalogueEntry {
  int id;                // 0 for a separator
  int group;             // 0 program measurements, 1 common SMART, 2 further SMART
  int mask;              // interfaces
  const char* name;      // up to 99 characters
  const char* vendor;    // up to 15 characters, "" for none
};

constexpr const char* kCatalogueSeparator = "----------------------";

// The catalogue in its fixed order.
const std::vector<GradeCatalogueEntry>& GradeParameterCatalogue();

// The entries the parameter list offers for a drive interface (0 ATA, 1 SCSI, 2 NVMe):
// those whose mask holds the interface's bit, for SCSI only of groups 0 and 1.
std::vector<GradeCatalogueEntry> GradeParameterEntries(int drive_type);
// A parameter list row: "%3d - %s" with id and name, "  (%s)" with the vendor when there is
// one; a separator shows only its name.
std::string GradeParameterRow(const GradeCatalogueEntry& entry);
// The rows of GradeParameterEntries(drive_type).
std::vector<std::string> GradeParameterRows(int drive_type);
