// The console's session token: what a page must show to change anything.
#pragma once

#include <optional>
#include <string>

// 32 hexadecimal digits from the kernel's random source; nothing when it gives no bytes
// (a console must then not start: a guessable token is no token).
std::optional<std::string> NewSessionToken();
