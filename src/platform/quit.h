#pragma once
// A window-close request must end the program from wherever it arrives: the
// screen that sees it raises this flag and returns, and every caller up to the
// menu unwinds on it, so the normal shutdown still runs.

void requestQuit();
bool quitRequested();
void clearQuitRequest();  // for tests that run several sessions in one process
