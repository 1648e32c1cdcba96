// print_AddRemove_thread: loads the label templates in force, then prints the queued
// requests one after the other, sleeping on the queue while it is empty.
#pragma once

#include "platform/service.h"

// The server's printing thread. Start opens the queue; RequestStop closes it (adders give up,
// waiting requests are dropped) and wakes the thread, which ends after the job it prints.
Service& LabelPrintThread();
