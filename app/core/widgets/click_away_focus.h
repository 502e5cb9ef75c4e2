#pragma once

#include <QObject>

class QQuickWindow;

namespace merdiva {

// Releases the keyboard from a text field when the user clicks anywhere
// outside it, as the form fields promise: typing afterwards no longer goes
// into the last field. The keyboard returns to the field's focus scope (the
// page or dialog), so Tab goes on from there.
class ClickAwayFocus : public QObject
{
    Q_OBJECT

public:
    // Watches `window` for as long as `owner` lives.
    static void install(QQuickWindow &window, QObject *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClickAwayFocus(QQuickWindow &window, QObject *owner);

    QQuickWindow &m_window;
};

} // namespace merdiva
