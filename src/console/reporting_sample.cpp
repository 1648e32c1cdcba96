/*
 * Loads the override folder's sample log into the collection and returns its first device with the
 * loaded system; both stay nullptr without an override folder, a failed load or no devices.
 */
#include "console/reporting_sample.h"

#include "platform/fs.h"
#include "platform/state.h"

SampleRecords LoadSampleRecords(ReportCollection& collection) {
  SampleRecords sample;
  const std::string& override_folder = State().override_folder;
  if (override_folder.empty()) return sample;
  const int system = LoadDriveLog(&collection, fs::Resolve(override_folder + "/" + kSampleLogPath), false);
  if (system <= 0 || collection.devices.empty()) return sample;
  sample.device = collection.devices.front().get();
  sample.system = collection.systems[system].get();
  return sample;
}
