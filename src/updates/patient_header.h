// Header reads of the update service: the Internet client may not have a header at hand
// at once, so the sizes and dates are asked for again before they count as absent.
#pragma once

#include <cstdint>
#include <string>

class InternetRequest;

// The header `name`, asked for up to 10 more times 100 ms apart; false when it never came.
bool QueryHeaderPatiently(const InternetRequest& request, const char* name, std::string& value);

// The Content-Length read patiently; -1 when none came or it is no number.
int64_t ContentLength(const InternetRequest& request);
