// The "Imaging Configuration" panel in the console.
#pragma once

void RegisterImagingConfigPanel();
