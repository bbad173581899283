/*
 * Swaps the global platform settings for the object's lifetime, so nested instances must be
 * destroyed in reverse order.
 */
#include "TestFolders.h"

#include <QDir>

TestFolders::TestFolders() : m_previous(Platform::settings())
{
    // Starts from a copy, so settings other than the two folders carry over.
    Settings s = m_previous;
    s.dataDir = m_root.filePath(QStringLiteral("private"));
    s.documentsDir = m_root.filePath(QStringLiteral("documents"));
    QDir().mkpath(s.dataDir);
    QDir().mkpath(s.documentsDir);
    Platform::setSettings(s);
}

TestFolders::~TestFolders()
{
    Platform::setSettings(m_previous);
}

QString TestFolders::privateFolder() const
{
    return Platform::privateFolder();
}

QString TestFolders::documentsFolder() const
{
    return Platform::documentsFolder();
}
