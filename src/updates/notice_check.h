// The notice check of start-up, after a successful connection test.
#pragma once

class Service;

// Deletes the local "Notice.txt", compares "Notice_HBSERVER.txt" with its web copy and
// downloads it into the server folder when the web copy is newer. True when it was newer.
bool CheckNoticeFile();

// On a thread of its own: opens the notice file for the operator, waits 3 seconds and shows
// "Read the information in the new NOTICE file carefully before deciding if you wish to
// update at this time." titled "New NOTICE FILE!".
void StartNoticeThread();

// The notice thread as the shutdown list stops it: asked to stop, it shows no box.
Service& NoticeThreadService();
