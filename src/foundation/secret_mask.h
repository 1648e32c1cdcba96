// Keeps passwords and tokens out of the log: texts about to be logged (request bodies,
// answers, addresses) have their secret values replaced by "****".
#pragma once

#include <string>

// Masks the values of JSON members and of name=value pairs (queries, forms) whose name
// names a secret (password, pass, pwd, pw, token, secret, api key, auth, credential), and
// the word after "Bearer " or "Basic ". Everything else is kept byte for byte.
std::string MaskSecrets(const std::string& text);
