#pragma once

// Ends the event loop, as closing the window does, when the desktop session
// or a terminal asks the program to stop (SIGTERM, SIGHUP, SIGINT): what is
// saved at exit (a lesson's position, the settings store) is saved then too.
// A second signal ends the program at once, should that orderly end hang.
// Call once, after the application object exists.
void quitOnTerminationSignals();
