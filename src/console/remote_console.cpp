#include "console/remote_console.h"

#include "operators/operators.h"
#include "operators/password_hash.h"

namespace {

constexpr const char* kShippedPassword = "tamvi";

}  // namespace

std::string RemoteConsoleRefusal(const std::string& address, uint16_t port) {
  const std::string instead = " The console listens on http://127.0.0.1:" + std::to_string(port) + "/ instead.";
  if (!OperatorsLoaded()) {
    return "The console is not opened on " + address + ": the operator accounts are not loaded." + instead;
  }
  std::optional<OperatorAccount> administrator = FindOperator(kAdministrator);
  if (!administrator || PasswordMatches(administrator->hash, kAdministrator, kShippedPassword)) {
    return "The console is not opened on " + address +
           ": the bench-floor console needs Administrator's password changed first (it is still the one the "
           "server ships with). Change it on the loopback console (Operator menu, Operators: Administrator, "
           "Password), then restart the server." +
           instead;
  }
  return {};
}
