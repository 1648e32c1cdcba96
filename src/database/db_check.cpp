/*
 * Builds the database notification text from a table model and saves it to DB_Check.txt.
 * CheckDatabase starts with a framed header, then walks the tables and adds a REQUIRED or FUTURE
 * line for each missing recid or parentid column. Finding appends each such line and also sends it
 * to the log. WriteDatabaseCheck runs the check and reports only whether the file was saved.
 */
#include "database/db_check.h"

#include "foundation/log.h"
#include "foundation/version.h"
#include "platform/fs.h"

namespace {

const std::string kFrame = std::string(116, '-') + "\n";

bool HasColumn(const ModelTable& t, const char* name) {
  for (const ModelColumn& c : t.columns) {
    if (c.name == name) return true;
  }
  return false;
}

std::string Header() {
  std::string out = kFrame;
  out += FormatText("                               Database notification v%d   (v%d.%d.%d.%s)\n", 1, kVersionMajor,
                    kVersionMinor, kVersionBuild, kVersionSuffix);
  out += kFrame;
  out +=
      "  Items marked REQUIRED must be changed now: without them systems cannot be written or updated correctly.\n"
      "  Items marked FUTURE prepare the database for features to come; nothing fails without them today.\n"
      "  Every table should also carry the system serial number, so that its rows can be traced to their system.\n";
  out += kFrame;
  out += "\n";
  return out;
}

void Finding(std::string& out, const std::string& line) {
  out += line;
  WriteLog(line, 0);
}

}  // namespace

DatabaseCheck CheckDatabase(const DatabaseModel* model) {
  DatabaseCheck check;
  check.text = Header();
  WriteLog("DB_Check\n-------------------\n", 0);
  if (!model || model->tables.empty()) {
    Finding(check.text, "  REQUIRED:  Can not connect or no tables set up yet?\n\n\n");
    check.changes_required = true;
    return check;
  }
  bool drive_table = false;
  bool any_finding = false;
  for (const ModelTable& t : model->tables) {
    // Tables without columns are skipped entirely, so they never count as the drive table and
    // never produce findings.
    if (t.columns.empty()) continue;
    bool is_drive = t.kind == kTableDrive;
    drive_table = drive_table || is_drive;
    bool finding = false;
    // A missing recid is REQUIRED only on a drive table. Elsewhere it is marked FUTURE and leaves
    // changes_required as it was.
    if (!HasColumn(t, "recid")) {
      Finding(check.text, FormatText("%s  Table %s is lacking a field named 'recid' which must be a self-incrementing "
                                     "integer identity column.\n",
                                     is_drive ? "  REQUIRED:" : "    FUTURE:", t.name.c_str()));
      check.changes_required = check.changes_required || is_drive;
      finding = true;
    }
    if (!HasColumn(t, "parentid")) {
      Finding(check.text, FormatText("    FUTURE:  Table %s is lacking a field named 'parentid' which must be an "
                                     "integer column of the same size as recid.\n",
                                     t.name.c_str()));
      finding = true;
    }
    if (finding) check.text += "\n";
    any_finding = any_finding || finding;
  }
  // Without a drive table, the REQUIRED line is added even when other tables had findings. The
  // all-clear line needs a drive table and no finding at all, and it is not logged because it
  // bypasses Finding.
  if (!drive_table) {
    Finding(check.text, "\n  REQUIRED:  A table which contains Drive Serial Number and Erasure Results\n\n");
    check.changes_required = true;
  } else if (!any_finding) {
    check.text += "No obvious errors or recommendations!\n\n";
  }
  return check;
}

bool WriteDatabaseCheck(const DatabaseModel* model, DatabaseCheck& check) {
  check = CheckDatabase(model);
  if (fs::SaveText(kDatabaseCheckFile, check.text)) return true;
  WriteLogF(0, "Could not write %s\n", kDatabaseCheckFile);
  return false;
}
