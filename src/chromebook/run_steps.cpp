/*
 * Returns one static ChromebookRun wired to the real steps; as a reference, a replaced member is
 * seen by every later caller.
 */
#include "chromebook/run_steps.h"

#include "chromebook/end_of_run.h"
#include "chromebook/post_parser.h"

ChromebookRun& ChromebookRunSteps() {
  static ChromebookRun steps{FirstPiece,      ReentryPiece,           AllSlotsBusyPiece,
                             HandlePost,      AnswerPreviousRun,      FindPreviousRun,
                             ParseChromebookTestData, Chromebook_CreateLogs};
  return steps;
}
