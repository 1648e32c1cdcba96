/*
 * Turns the text of a stored ".wipe" file into a WipeMethod and derives the flags the table relies
 * on. WipeFileText produces the plain text, ParseWipeMethod reads the [GENERAL] section and one
 * [PASS_n] section per pass through ReadPass, and MarkWipePass and MarkWipeMethod compute the
 * derived marks. ResetAllowedMarks later turns those marks into the erasure and verification
 * permissions.
 */
#include "profiles/wipe_method.h"

#include <algorithm>

#include "foundation/byte_rotation.h"
#include "foundation/ini.h"
#include "foundation/text_helpers.h"

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void ReadPass(const std::string& text, int n, WipePass& pass) {
  // Sections are numbered from 0, so PASSES = 3 reads [PASS_0], [PASS_1] and [PASS_2].
  const std::string section = "[PASS_" + std::to_string(n) + "]";
  bool has_type = GetIniValue(text, section, "TYPE", pass.type) == 1;
  GetIniValue(text, section, "RANGE_START", pass.range_start, kIniHex64);
  GetIniValue(text, section, "RANGE_END", pass.range_end, kIniHex64);
  GetIniValue(text, section, "POINTS", pass.points);
  GetIniValue(text, section, "PERCENT", pass.percent);
  GetIniValue(text, section, "PATTERN_TYPE", pass.pattern_type);
  GetIniValue(text, section, "PATTERN_VALUE", pass.pattern_value);
  GetIniValue(text, section, "HASHLOG_ONLY", pass.hashlog_only);
  // Without a TYPE key, the values read so far are kept but the marks stay at their defaults, so
  // the pass counts as not writing.
  if (!has_type) return;
  // A VERIFY pass with pattern type "0" is read as "LAST_XFER".
  if (pass.type == "VERIFY" && pass.pattern_type == "0") pass.pattern_type = "LAST_XFER";
  MarkWipePass(pass);
}

}  // namespace

std::string WipeFileText(const std::string& stored) {
  std::string text = UnscrambleBytes(stored);
  if (!text.empty()) text.pop_back();
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly followed by LF is dropped; a lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

void MarkWipePass(WipePass& pass) {
  // Writes are matched by exact type, secure commands by substring, e.g. a type containing
  // "FORMAT" is a secure command.
  if (pass.type == "WRITE" || pass.type == "FAUX_WRITE") {
    pass.write_kind = kWipeWrites;
  } else if (Contains(pass.type, "SECURE_AUTO") || Contains(pass.type, "FORMAT") ||
             Contains(pass.type, "SECURE_ERASE")) {
    pass.write_kind = kWipeSecureCommand;
  } else {
    pass.write_kind = kWipeNoWrite;
  }
  pass.verify = pass.type == "VERIFY";
  pass.constant = pass.pattern_type == "CONSTANT";
}

void MarkWipeMethod(WipeMethod& method) {
  // A "FORMAT" pass makes a method erasing but not secure; only the two secure names set this.
  method.secure = std::any_of(method.passes.begin(), method.passes.end(), [](const WipePass& p) {
    return Contains(p.type, "SECURE_AUTO") || Contains(p.type, "SECURE_ERASE");
  });
  bool writes = std::any_of(method.passes.begin(), method.passes.end(),
                            [](const WipePass& p) { return p.write_kind != kWipeNoWrite; });
  // A method with no passes counts as erasing and not verify-only, so a file without PASSES is
  // still an erasure candidate.
  method.erasing = writes || method.passes.empty();
  method.verify_only = !writes && !method.passes.empty();
}

void ResetAllowedMarks(WipeMethod& method) {
  // A method read from a file has a non-empty path, so it may erase even when it only verifies;
  // entries with an empty path depend on `erasing`.
  method.erasure_allowed = !method.path.empty() || method.erasing;
  method.verification_allowed = method.verify_only;
}

int ParseWipeMethod(const std::string& text, WipeMethod& method) {
  int32_t declared = 0;
  GetIniValue(text, "[GENERAL]", "PASSES", declared);
  GetIniValue(text, "[GENERAL]", "TITLE", method.title, kWipeTitleCapacity);
  TrimText(method.title);
  GetIniValue(text, "[GENERAL]", "DESCRIPTION", method.description, kWipeDescriptionCapacity);
  // A negative PASSES gives no passes; the unclamped value is still returned for the loader's log.
  int passes = std::clamp<int32_t>(declared, 0, kMaxWipePasses);
  method.passes.assign(static_cast<size_t>(passes), WipePass());
  for (int n = 0; n < passes; ++n) ReadPass(text, n, method.passes[static_cast<size_t>(n)]);
  MarkWipeMethod(method);
  return declared;
}
