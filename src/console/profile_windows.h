// Console models of the windows the PXE Configuration panel opens (their names are in
// profiles/pxe_windows.h), each drawn by the console's window page.
#pragma once

void RegisterSecureFilterWindow();
void RegisterGradingWindow();
void RegisterConditionWindow();
void RegisterUserFieldsWindow();
