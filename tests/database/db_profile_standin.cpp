// Stand-in for the profile functions the connectors call, until the profile code is merged.
#include "database/db_profile.h"

DbKind KindOf(const DatabaseProfile& profile) {
  if (profile.port == 1433) return DbKind::kSqlServer;
  if (profile.port == 2) return DbKind::kJson;
  return DbKind::kMySql;
}

unsigned MySqlPortOf(const DatabaseProfile& profile) {
  return profile.port == 0 || profile.port == 2 || profile.port == 1433 ? 0 : static_cast<unsigned>(profile.port);
}
