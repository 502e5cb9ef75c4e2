#pragma once

#include <QString>

// Why the program cannot go on, for the person who started it.
struct StartupProblem
{
    QString line; // on standard error, always
    QString heading; // the title of the window that says it
    QString message; // the text of that window
    bool asDialog = false; // whether they can see a window
    int exitCode = 1;
};

// Tells the person starting the program why it cannot go on and ends it with
// the problem's exit code: at once without a window, else once they have
// closed the window (the caller withdraws the main window first, so it
// cannot hide this one). Returns at once; the event loop must be running.
void endWithStartupProblem(const StartupProblem &problem);

// One line on standard error, prefixed with the program's name.
void printStartupProblem(const QString &message);
