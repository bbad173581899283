#include "Dao/AnswerFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>

#include <unistd.h>

namespace {

QStringList& livePaths()
{
    static QStringList paths;
    return paths;
}

} // namespace

std::shared_ptr<AnswerFile> AnswerFile::create(const QString& templatePath)
{
    QDir().mkpath(QFileInfo(templatePath).absolutePath());
    QTemporaryFile file(templatePath);
    file.setAutoRemove(false);
    if (!file.open())
        return nullptr;
    const QString path = file.fileName();
    file.close();
    return std::shared_ptr<AnswerFile>(new AnswerFile(path));
}

AnswerFile::AnswerFile(QString path) : m_path(std::move(path))
{
    livePaths().append(m_path);
}

AnswerFile::~AnswerFile()
{
    livePaths().removeOne(m_path);
    const QByteArray name = QFile::encodeName(m_path);
    // Freeing the blocks of a file of hundreds of megabytes takes milliseconds: a pool thread does
    // it, not the thread of the screens. The name is gone from the list at once either way.
    if (QFileInfo(m_path).size() > (qint64(1) << 20) && !QCoreApplication::closingDown())
        QThreadPool::globalInstance()->start([name] { ::unlink(name.constData()); });
    else
        ::unlink(name.constData());
}

QStringList AnswerFile::live()
{
    return livePaths();
}
