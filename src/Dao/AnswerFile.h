#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// A file that receives one answer's body as it arrives from the network, so that a package of
// hundreds of megabytes never has to be held in memory. It is made empty, written by the request
// channel, and read by whoever holds it last (the package's extraction); it is removed when the
// last holder lets go, so a transfer that fails, or an answer that is used up, leaves nothing
// behind. Used on one thread (the one of the request channel).
class AnswerFile
{
public:
    // A new empty file named after `templatePath`, whose "XXXXXX" becomes unique; its folder is
    // made when missing. Nothing when the file cannot be made.
    static std::shared_ptr<AnswerFile> create(const QString& templatePath);
    ~AnswerFile();
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;

    const QString& path() const { return m_path; }

    // The paths of the answer files that exist now (a clean-up of stale files leaves them alone).
    static QStringList live();

private:
    explicit AnswerFile(QString path);
    QString m_path;
};
