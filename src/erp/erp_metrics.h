// The ERP subsystem's figure for /metrics: uploads to the ERP in force by outcome.
#pragma once

// Adds the uploads counter (result="done" and result="failed") and has the deferred queue
// tell it of each ERP item it is done with (MAKOR_XML, MAKOR_STATUS, HTTP_POST,
// EBAY_UPLOAD): done when delivered, failed when refused or still out of reach after its
// last retry. An item counts once, however many attempts it took.
void AddErpMetrics();
