// `hbserver verify-log FILE...`: checks device logs against their certification values
// without starting the server.
#pragma once

// argv[1] is "verify-log"; the files follow. Prints one line per file, "<file>: OK" (with
// "(version 1 hash)" or "(legacy seal)" for the older kinds) or "<file>: FAILED: <reason>". Returns 0 when every file passes, 1 when any fails, 2 when
// no file is named.
int RunVerifyLog(int argc, char** argv);
