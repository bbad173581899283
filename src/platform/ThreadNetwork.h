#pragma once

class QNetworkAccessManager;

// The one network access manager of the calling thread, made on first use: the application
// object's child on the main thread, deleted with its thread elsewhere. The request channel and
// the local copies of media share it, so they share its connections and its cache.
QNetworkAccessManager* threadNetwork();
