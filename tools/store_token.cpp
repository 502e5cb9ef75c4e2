// Stores a session token in the current user's settings store, as a signed-in
// client would have left it, so scripted runs (the tour) open on the home.
// Usage: merdiva_store_token < token   (the token is read from standard input,
// never from the command line, where other users could see it)
#include "core/services/hive_services.h"
#include "startup/dependency_injection.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The names the client runs under decide where its key file lives.
    QCoreApplication::setOrganizationName(QStringLiteral("Merdiva"));
    QCoreApplication::setApplicationName(QStringLiteral("merdiva_edu_app"));

    std::string token;
    std::getline(std::cin, token);
    if (token.empty()) {
        std::fprintf(stderr, "merdiva_store_token: no token on standard input\n");
        return 2;
    }
    try {
        const merdiva::StorePaths paths = merdiva::StorePaths::forCurrentUser();
        if (!QDir().mkpath(paths.boxFolder)) {
            std::fprintf(stderr, "merdiva_store_token: cannot create %s\n", qUtf8Printable(paths.boxFolder));
            return 1;
        }
        merdiva::HiveServices hive(paths.boxFolder, merdiva::createTokenProtection(paths.keyFile));
        hive.setToken(QString::fromStdString(token));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "merdiva_store_token: %s\n", error.what());
        return 1;
    }
    return 0;
}
