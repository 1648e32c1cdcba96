/*
 * Splits a form body on "&" and "=", then decodes each name and value into a map.
 */
#include "console/form_body.h"

#include "foundation/text_helpers.h"

namespace {

// An escape is decoded only when two hex digits follow the "%": "%41" becomes "A", while "%4" at
// the end or "%zz" is copied unchanged.
std::string Decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> ParseFormBody(const std::string& body) {
  std::map<std::string, std::string> values;
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(at, end - at);
    at = end + 1;
    // Empty pairs, such as those from "a=1&&b=2" or a trailing "&", are skipped.
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    // A name without "=" is stored with the value "".
    if (equals == std::string::npos) values[Decode(pair)] = "";
    else values[Decode(pair.substr(0, equals))] = Decode(pair.substr(equals + 1));
  }
  return values;
}
