#pragma once

#include "di/controller.h"
#include "platform/connectivity_service.h"

#include <QMetaObject>

namespace merdiva {

// Watches the network for the whole process and warns with an error toast
// whenever no link is left. The return of a link is not announced.
class NetworkController : public Controller
{
    Q_OBJECT

public:
    explicit NetworkController(ConnectivityService &connectivity, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

private:
    QCoro::Task<> initConnectivity();
    void _updateConnectionStatus(const QList<ConnectivityResult> &results);

    ConnectivityService &m_connectivity;
    QMetaObject::Connection _connectivitySubscription;
};

} // namespace merdiva
