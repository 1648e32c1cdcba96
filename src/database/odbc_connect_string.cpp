#include "database/odbc_connect_string.h"

namespace {

std::string Braced(const std::string& value) {
  std::string braced = "{";
  for (char c : value) braced += c == '}' ? std::string("}}") : std::string(1, c);
  return braced + "}";
}

}  // namespace

std::string OdbcLocalFileConnectString(const DatabaseProfile& profile) {
  // The database file is attached under its own path as the database's name.
  std::string text = "Driver={SQL Server};SERVER=" + Braced(profile.server) + ";DATABASE=" +
                     Braced(profile.database) + ";AttachDbFilename=" + Braced(profile.database) + ";";
  if (profile.windows_credentials != 0) return text + "Trusted_Connection = Yes;";
  return text + "UID=" + Braced(profile.user) + "; PWD=" + Braced(profile.password) + ";";
}
