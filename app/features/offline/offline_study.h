#pragma once

#include "core/errors/failure.h"
#include "di/controller.h"
#include "di/qml_singleton.h"
#include "features/course_content/d_course_remote_datasource.h"
#include "platform/connectivity_service.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

class QQmlEngine;

namespace merdiva {

class OfflineCourses;

// Studying downloaded lessons without a network: the sign-in screen's and
// the home's offer, the list of the downloaded courses, and what happens
// when the network comes back (the read marks made meanwhile are sent, a
// session begun offline becomes the stored token's session again). Does
// nothing while downloads are turned off.
class OfflineStudy : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    MERDIVA_REGISTRY_SINGLETON(OfflineStudy)
    // Sign-in: this machine holds downloads of the student the stored token belongs to.
    Q_PROPERTY(bool signInOffer READ signInOffer NOTIFY changed)
    // Home: the network is gone and the signed-in student has downloaded courses.
    Q_PROPERTY(bool homeOffer READ homeOffer NOTIFY changed)
    Q_PROPERTY(bool networkLost READ networkLost NOTIFY changed)
    // [{courseId, title, lessons (how many are downloaded)}], by title.
    Q_PROPERTY(QVariantList courses READ courses NOTIFY changed)

public:
    static inline const QString kRoute = QStringLiteral("/offline-study");

    // `courses` is null while downloads are turned off.
    OfflineStudy(OfflineCourses *courses, ConnectivityService &connectivity, QObject *parent = nullptr);

    void onInit() override;

    [[nodiscard]] bool signInOffer() const { return m_signInOffer; }
    [[nodiscard]] bool homeOffer() const;
    [[nodiscard]] bool networkLost() const { return m_networkLost; }
    [[nodiscard]] QVariantList courses() const;

    // The sign-in screen's offer: the kept student studies (the stored token
    // stays as it is) on the list of the downloaded courses.
    Q_INVOKABLE void studyFromSignIn();
    // The home's offer: the list above the home.
    Q_INVOKABLE void openList();
    // A course of the list in the usual course screen (from its kept reply).
    Q_INVOKABLE void openCourse(qint64 courseId);
    // The list's back: the home it came from, or the sign-in screen.
    Q_INVOKABLE void back();
    // The offers read again (the sign-in screen shows).
    Q_INVOKABLE void refresh();

    // The read marks queued without a network, sent in order, each once;
    // one the platform refuses is undone with an error toast.
    QCoro::Task<> sendQueuedToggles();

    // What a content fetch that found no platform means: the reply could not
    // be had (and the kept one may stand in), rather than a refusal.
    [[nodiscard]] static bool unreachable(const Failure &failure);

Q_SIGNALS:
    void changed();
    // A queued read mark the platform refused: the badge of `itemId` in
    // `courseId` goes back to `read`.
    void toggleRefused(qint64 courseId, qint64 itemId, bool read);

private:
    QCoro::Task<> checkNetwork();
    void networkChanged(const QList<ConnectivityResult> &links);
    QCoro::Task<> backOnline();
    void leaveOfflineHomeIfOnline();

    OfflineCourses *m_courses;
    ConnectivityService &m_connectivity;
    DCourseRemoteDatasource m_datasource;
    bool m_signInOffer = false;
    bool m_networkLost = false;
    // The session began from the sign-in screen's offer, without a profile fetch.
    bool m_fromSignIn = false;
    // The profile came back while a course was on screen: the usual home
    // takes over when the student returns to the list.
    bool m_homeWaiting = false;
    bool m_sending = false;
};

} // namespace merdiva
