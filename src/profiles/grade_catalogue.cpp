/*
 * Holds the fixed table of parameters a grade may test, in the order the list shows them, and
 * filters it for one drive interface at a time. Each entry carries an interface mask built from
 * the three bits, so one table serves ATA, SCSI and NVMe. Separator entries (id 0) split the list
 * into blocks and carry masks of their own, so none of the three interfaces gets two separators in
 * a row where a block has nothing for it. GradeParameterEntries selects, GradeParameterRow formats
 * one entry, and GradeParameterRows chains the two, so a row position in the editor is a position
 * in the filtered vector.
 */
#include "profiles/grade_catalogue.h"

#include "foundation/log.h"

namespace {

// Short names keep each table row on one line; kAll offers an entry to every interface.
constexpr int A = kCatalogueAta;
constexpr int S = kCatalogueScsi;
constexpr int N = kCatalogueNvme;
constexpr int kAll = A | S | N;

// The editor stores list positions into the filtered form of this order, so inserting or moving an
// entry shifts every later position. Entries sharing an id (202, 232, 233, 177 in groups 1 and 2)
// are separate parameters, and a stored parameter is matched back by id, trimmed name and vendor
// together. One name ends in a space, which that trimming removes on both sides of the match.
const std::vector<GradeCatalogueEntry> kCatalogue = {
    {500, 0, kAll, "HEALTH", ""},
    {501, 0, kAll, "MEASURED SEEK TIMES", ""},
    {502, 0, kAll, "SELF DIAGNOSTICS", ""},
    {503, 0, kAll, "MEASURED RND WRITE", ""},
    {504, 0, kAll, "MEASURED RND READ", ""},
    {505, 0, kAll, "REALLOCATED AND PENDING SECTORS", ""},
    {506, 0, kAll, "REALLOCATED SECTOR CHANGE", ""},
    {507, 0, S, "ERASURE SOFT ERROR COUNT", ""},
    {508, 0, kAll, "PREVALIDATE WRITE SPEED", ""},
    {509, 0, kAll, "PREVALIDATE READ SPEED", ""},
    {510, 0, kAll, "SSD DRIVE TYPE", ""},
    {511, 0, kAll, "SSD LIFE REMAINING", ""},
    {512, 0, kAll, "CAPACITY IN GB", ""},
    {0, 1, kAll, kCatalogueSeparator, ""},
    {700, 0, S, "DELL BMS Head Errors", ""},
    {701, 0, S, "DELL SSD ReadWrite exceeded", ""},
    {702, 0, S, "DELL EBO percentage", ""},
    {22, 0, A, "DELL Helium", ""},
    {0, 1, A | S, kCatalogueSeparator, ""},
    {900, 0, kAll, "PRICING AVERAGE", ""},
    {901, 0, kAll, "PRICING HIGH", ""},
    {902, 0, kAll, "PRICING LOW", ""},
    {903, 0, kAll, "PRICING AUCTION", ""},
    {0, 1, kAll, kCatalogueSeparator, ""},
    {1, 1, A, "Read Error Rate", ""},
    {2, 1, A, "Throughput Performance", ""},
    {3, 1, A, "Spin-Up Time", ""},
    {4, 1, A, "Start/Stop Count", ""},
    {5, 1, kAll, "Reallocated Sectors Count", ""},
    {6, 1, A, "Read Channel Margin", ""},
    {7, 1, A, "Seek Error Rate", ""},
    {8, 1, A, "Seek Time Performance", ""},
    {9, 1, kAll, "Power-On Hours", ""},
    {10, 1, A, "Spin Retry Count", ""},
    {11, 1, A, "Calibration Retry Count", ""},
    {177, 1, A, "Wear Leveling Count", "SAMSUNG"},
    {187, 1, A, "Reported Uncorrectable Errors", ""},
    {190, 1, A, "Airflow Temperature", ""},
    {194, 1, kAll, "Temperature Celsius", ""},
    {195, 1, A, "Hardware ECC Recovered", ""},
    {196, 1, A, "Reallocation Event Count", ""},
    {197, 1, A, "Pending Bad Sector Count", ""},
    {198, 1, A, "Uncorrectable Sector Count", ""},
    {202, 1, A, "SSD Mode Status ", "SAMSUNG"},
    {202, 1, A, "SSD Percentage Lifetime Used", ""},
    {230, 1, A | S, "Media Wearout Indicator", ""},
    {231, 1, kAll, "SSD Life Left", ""},
    {232, 1, A, "Endurance Remaining", ""},
    {232, 1, A, "Available Reserved Space", "INTEL"},
    {233, 1, A, "Power-On Hours 2", ""},
    {233, 1, A, "Media Wearout Indicator", "INTEL"},
    {0, 2, A | N, kCatalogueSeparator, ""},
    {12, 2, A | N, "Power Cycle Count", ""},
    {13, 2, A, "Soft Read Error Rate", ""},
    {164, 2, A, "Total Erase Count", ""},
    {165, 2, A, "Total Write/Erase Count", ""},
    {166, 2, A, "Minimum Erase Count", ""},
    {167, 2, A, "Average Erase Count", ""},
    {168, 2, A, "Maximum Erase Count", ""},
    {169, 2, A, "SSD Remaining Lifetime Percentage", ""},
    {170, 2, A | N, "Available Reserved Space", ""},
    {171, 2, A, "SSD Program Fail Count", ""},
    {172, 2, A, "SSD Erase Fail Count", ""},
    {173, 2, A, "SSD Wear Level Count", ""},
    {174, 2, A | N, "Unexpected power loss count", ""},
    {175, 2, A, "Power Loss Protection Failure", ""},
    {176, 2, A, "Erase Fail Count", ""},
    {177, 2, A, "Wear Range Delta", ""},
    {179, 2, A, "Used Reserved Block Count", "SAMSUNG"},
    {180, 2, A, "Unused Reserved Block Count", "HP"},
    {181, 2, A, "Program Fail Count", ""},
    {182, 2, A, "Erase Fail Count", "SAMSUNG"},
    {183, 2, A, "SATA Downshift Count", ""},
    {184, 2, A, "End to End Error Count", ""},
    {185, 2, A, "Head Stability", "WDC"},
    {186, 2, A, "Induced Op-Vibration Detection", "WDC"},
    {188, 2, A, "Command Timeout", ""},
    {189, 2, A, "High Fly Writes", ""},
    {191, 2, A, "G-sense Error Rate", ""},
    {192, 2, A, "Power-off Retract Count", ""},
    {193, 2, A, "Load Cycle Count", ""},
    {199, 2, A, "UltraDMA CRC Error Count", ""},
    {200, 2, A, "Multi-Zone Error Rate", ""},
    {200, 2, A, "Write Error Rate", ""},
    {201, 2, A, "Soft Read Error Rate", ""},
    {203, 2, A, "Run Out Cancel", ""},
    {205, 2, A, "Thermal Asperity Rate", ""},
    {206, 2, A, "Flying Height", ""},
    {207, 2, A, "Spin High Current", ""},
    {208, 2, A, "Spin Buzz", ""},
    {209, 2, A, "Offline Seek Performance", ""},
    {211, 2, A, "Vibration During Write", ""},
    {212, 2, A, "Shock During Write", ""},
    {221, 2, A, "G-sense Error Rate", ""},
    {222, 2, A, "Loaded Hours", ""},
    {223, 2, A, "Load/Unload Retry Count", ""},
    {224, 2, A, "Load Friction", ""},
    {225, 2, A, "Load/Unload Cycle Count", ""},
    {226, 2, A, "Load Time", ""},
    {227, 2, A, "Torque Amplification Count", ""},
    {228, 2, A, "Power-Off Retract Cycle", ""},
    {230, 2, A, "GMR Head Amplitude", ""},
    {234, 2, A, "Avg AND Max Erase Count", ""},
    {235, 2, A, "Good AND Free Block Count", ""},
    {240, 2, A, "Head Flying Hours", ""},
    {240, 2, A, "Transfer Error Rate", "FUJITSU"},
    {241, 2, A, "Total LBAs Written", ""},
    {242, 2, A, "Total LBAs Read", ""},
    {243, 2, A | N, "Total LBAs Written Ex", ""},
    {244, 2, A | N, "Total LBAs Read Ex", ""},
    {249, 2, A, "NAND Writes 1GB", ""},
    {250, 2, A, "Read Error Retry Rate", ""},
    {254, 2, A, "Free Fall Protection Count", ""},
    {300, 2, N, "NVME Device Reliability Degraded", ""},
    {301, 2, N, "NVME Available Space Threshold", ""},
    {302, 2, N, "NVME Critical Temp Exceeded", ""},
    {303, 2, N, "NVME Read Only Mode", ""},
    {304, 2, N, "NVME Backup Device Failed", ""},
};

}  // namespace

// Returns the static table itself, so the reference stays valid for the whole run.
const std::vector<GradeCatalogueEntry>& GradeParameterCatalogue() { return kCatalogue; }

// Example: drive_type 1 (SCSI) gives bit 2. An entry with mask A|S passes the mask test, but group
// 2 entries are dropped whatever their mask. SCSI therefore sees only program measurements and
// common SMART attributes.
std::vector<GradeCatalogueEntry> GradeParameterEntries(int drive_type) {
  std::vector<GradeCatalogueEntry> entries;
  // Any other value gives an empty list rather than shifting a bit outside the three masks.
  if (drive_type < 0 || drive_type > 2) return entries;
  // 0, 1 and 2 become the bits 1, 2 and 4, the values of kCatalogueAta, kCatalogueScsi and
  // kCatalogueNvme.
  const int bit = 1 << drive_type;
  for (const GradeCatalogueEntry& e : kCatalogue) {
    if ((e.mask & bit) == 0) continue;
    if (bit == kCatalogueScsi && e.group > 1) continue;
    entries.push_back(e);
  }
  return entries;
}

std::string GradeParameterRow(const GradeCatalogueEntry& entry) {
  // A separator row is only its dashes, with no id column.
  if (entry.id == 0) return entry.name;
  // Example: id 9 gives "  9 - Power-On Hours". The three-wide field keeps names aligned for ids
  // below 1000.
  std::string row = FormatText("%3d - %s", entry.id, entry.name);
  // Example: {177, "SAMSUNG"} gives "177 - Wear Leveling Count  (SAMSUNG)". An empty vendor string
  // adds nothing.
  if (entry.vendor[0] != '\0') row += FormatText("  (%s)", entry.vendor);
  return row;
}

std::vector<std::string> GradeParameterRows(int drive_type) {
  std::vector<std::string> rows;
  // Rows keep the order of GradeParameterEntries, so a row position is also an entry position.
  for (const GradeCatalogueEntry& e : GradeParameterEntries(drive_type)) rows.push_back(GradeParameterRow(e));
  return rows;
}
