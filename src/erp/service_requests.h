// What the fixed service flows share: their addresses, their content type and how they
// read a service's success flag.
#pragma once

#include <string>

constexpr const char* kJsonContentType = "Content-Type: application/json";

// "https://<host><path>", the host as config/hosts.ini names it.
std::string ServiceUrl(const std::string& host, const char* path);

// The login object {"Username": user, "Password": password} of the services' token requests.
std::string LoginBody(const char* user, const char* password);

// Whether member `name` of `answer` is true, written as JSON true or as the text "true".
bool JsonFlagIsTrue(const std::string& answer, const std::string& name);
