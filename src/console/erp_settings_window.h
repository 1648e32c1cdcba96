// The ERP settings window in its three modes: "ERP Settings" (menu 10466), "Marketplace
// Settings" (10465) and "Erasure Method Mapping" (4004), one open at a time.
#pragma once

void RegisterErpSettingsWindow();
