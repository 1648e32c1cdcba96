// Arguments a page sends in a request body (application/x-www-form-urlencoded), for those
// whose names the address already uses, such as a layout's "name" beside the panel's.
#pragma once

#include <map>
#include <string>

// "a=1&b=x%20y" as {a: "1", b: "x y"}; "+" is a space; a later name replaces an earlier
// one; a malformed escape is kept as it stands.
std::map<std::string, std::string> ParseFormBody(const std::string& body);
