#pragma once

#include <QString>

// Tells the person starting the program why it cannot start: a dialog when
// they can see one, otherwise one line on standard error. Needs the
// application object; returns once the dialog is closed.
void showStartupProblem(const QString &heading, const QString &message, bool asDialog);

// One line on standard error, prefixed with the program's name.
void printStartupProblem(const QString &message);
