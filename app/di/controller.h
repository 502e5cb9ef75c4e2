#pragma once

#include <QObject>

namespace merdiva {

// Base of every controller: the registry runs onInit when the instance is
// created, onReady after the next frame has been drawn, and onClose when the
// registration is removed (its route left the stack).
class Controller : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void onInit() { }
    virtual void onReady() { }
    virtual void onClose() { }
};

} // namespace merdiva
