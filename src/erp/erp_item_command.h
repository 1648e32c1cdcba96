// hbserver erp-item: runs ERP queue items from the command line as the deferred queue does.
#pragma once

int RunErpItemCommand(int argc, char** argv);
