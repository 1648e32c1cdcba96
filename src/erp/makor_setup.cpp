/*
 * Runs the wrapper configuration in a fixed order: the log level first, then the service address,
 * then the account. Each step runs only when the one before found its expected text in the wrapper
 * log. The first result other than kWrapperFound ends the chain and becomes the returned code and
 * message.
 */
#include "erp/makor_setup.h"

#include "erp/makor_wrapper.h"

namespace {

const std::string kWrapper = "ERP\\MakorWrapper\\MakorAPIWrapper.exe";

int RunConfigureStep(const std::string& arguments, const std::string& expected) {
  return RunMakorWrapper("configure", kWrapper + " " + arguments, expected, "", nullptr);
}

}  // namespace

MakorSetup ConfigureMakorWrapper(const std::string& url, const std::string& user, const std::string& password) {
  // The URL is checked before the account, so an empty URL gives 0 even when no user or password
  // is given.
  if (url.empty()) return {0, "Makor not configured!  No URL Provided!"};
  if (user.empty() && password.empty()) return {1, "Makor Successfully Configured in API2 Mode!"};
  int result = RunConfigureStep("/R -i", "Info Log set to info");
  if (result == kWrapperFound) {
    const std::string address = url.find("http") != std::string::npos ? url : "http://" + url;
    result = RunConfigureStep("/U " + QuoteWrapperArgument(address), "URI set to");
  }
  if (result == kWrapperFound) {
    // This check comes after two wrapper runs, so a half-given account has already set the log
    // level and the address.
    if (user.empty() || password.empty()) {
      return {3, "Could Not Configure Makor Wrapper!\r\n\r\nMissing User Name or Password!"};
    }
    result = RunConfigureStep("/M " + QuoteWrapperArgument(user) + " " + QuoteWrapperArgument(password),
                              "successfully updated");
    if (result == kWrapperFound) return {2, "Makor Wrapper Successfully Configured!"};
  }
  // kWrapperNoOutput from any of the three steps ends up here as 4.
  if (result == kWrapperNoOutput) {
    return {4, "Could Not Configure Makor Wrapper!\r\n\r\nConfiguration results not returned!"};
  }
  return {-1, "Could Not Configure Makor Wrapper!\r\n\r\nConfiguration attempt returned an Error!"};
}
