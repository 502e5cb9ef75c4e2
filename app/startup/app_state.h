#pragma once

#include <QObject>
#include <QString>

namespace merdiva {

class AppLinkService;
class Navigator;

// The application root's state: it opens the route that each link handed to
// the program names in its fragment.
class AppState : public QObject
{
    Q_OBJECT

public:
    AppState(AppLinkService &links, Navigator &navigator, QObject *parent = nullptr);

    // Subscribes to the links; those that arrived before are opened first.
    void initDeepLinks();

    // Pushes the route named by the link's fragment. Empty links, links
    // without a fragment and fragments that name no route are ignored.
    void openAppLink(const QString &link);

private:
    AppLinkService &m_links;
    Navigator &m_navigator;
};

} // namespace merdiva
