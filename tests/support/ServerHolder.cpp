// A second process that starts a throw-away server of its own, says where it is, and waits to be killed:
// what a crashed test or benchmark leaves behind is seen from outside.
#include "tests/support/ThrowAwayServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString why;
    const std::unique_ptr<ThrowAwayServer> server = ThrowAwayServer::start(&why);
    if (!server) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    std::printf("%s\n", qPrintable(server->socketFolder()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
