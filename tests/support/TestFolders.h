#pragma once

#include "platform/Platform.h"

#include <QTemporaryDir>

// Gives the test its own, empty private folder and documents folder and installs them as the
// settings of the run, so that no test touches a user's folders. The previous settings come back
// when it goes.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();

    QString privateFolder() const;
    QString documentsFolder() const;

private:
    QTemporaryDir m_root;
    Settings m_previous;
};
