// hbserver drivers [--folder DIR] import [--cab] FOLDER... | reindex | search TEXT [ARCH [OS]]:
// the driver repository of a stopped server's folder, on the command line.
#pragma once

int RunDriversCommand(int argc, char** argv);
