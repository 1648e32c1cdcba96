// Publishes the "PXE Configuration" panel model to the console pages.
#pragma once

void RegisterPxePanelModel();
