#pragma once

#include "Dao/TreeRemoval.h"

#include <QString>

namespace Commands {

// Removes a temporary folder of the tool's own when it goes out of scope, by descriptor, as the
// library removes plan folders: whatever a package made there (however deep) goes with it, and no
// link inside it is followed.
class TemporaryFolderRemoval
{
public:
    explicit TemporaryFolderRemoval(QString path) : m_path(std::move(path)) {}
    ~TemporaryFolderRemoval()
    {
        if (!m_path.isEmpty())
            TreeRemoval::remove(m_path);
    }
    TemporaryFolderRemoval(const TemporaryFolderRemoval&) = delete;
    TemporaryFolderRemoval& operator=(const TemporaryFolderRemoval&) = delete;

private:
    QString m_path;
};

} // namespace Commands
