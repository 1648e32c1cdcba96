// The "Device Driver Configuration" panel in the console.
#pragma once

void RegisterDriverConfigPanel();
