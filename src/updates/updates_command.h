// hbserver updates [--folder DIR] [--apply [NAME...]]: the updates window for a headless
// bench, on the command line.
#pragma once

int RunUpdatesCommand(int argc, char** argv);
