// The "Get MERVOX" menu items: a chosen build of the client from the maker's download
// server, installed as "mervox.exe" in the override folder's "updates\x86" and "updates\x64".
#pragma once

enum GetMervoxCommand {
  kMenuGetMervoxBeta = 4010,
  kMenuGetMervoxPrevious1 = 10582,
  kMenuGetMervoxPrevious2 = 10583,
};

// Downloads both builds of `command` on the calling thread (a worker of its own: it takes
// as long as the transfers) and tells the operator the outcome in a box. Without an
// override folder only a log line is written. Returns the number of builds installed, or
// -1 when none was tried (no override folder, no download server, a run already going, an
// unknown command).
int GetMervox(int command);
