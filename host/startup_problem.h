#pragma once

#include <QString>

// Tells the person starting the program why it cannot start: `line` on
// standard error always, and `message` in a dialog titled `heading` when they
// can see one. Needs the application object; returns once the dialog is closed.
void showStartupProblem(const QString &line, const QString &heading, const QString &message, bool asDialog);

// One line on standard error, prefixed with the program's name.
void printStartupProblem(const QString &message);
