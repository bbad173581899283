/*
 * Each thread keeps a weak pointer to its own manager, and a new one is made whenever that pointer
 * is empty.
 */
#include "platform/ThreadNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

QNetworkAccessManager* threadNetwork()
{
    // QPointer turns null once the manager is deleted, so no later call returns a dangling
    // pointer.
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QThread* thread = QThread::currentThread();
        QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == thread) {
            manager = new QNetworkAccessManager(app);
        } else {
            manager = new QNetworkAccessManager;
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater);
        }
    }
    return manager;
}
