#pragma once

#include "views/OfflineLibraryView.h"

// The offline list screen: the downloaded learning plans, opened without the network.
class DownloadView : public OfflineLibraryView
{
    Q_OBJECT
public:
    explicit DownloadView(QObject* parent = nullptr);

    // A tap on a plan: it becomes the plan in use (the front of the history list) and its offline
    // copy opens on the course detail screen.
    Q_INVOKABLE void itemClickHandler(QObject* item) override;
    // The navigation control: a new course list above this screen.
    Q_INVOKABLE void backBtnHandler();
    // The action control: the offline deletion screen.
    Q_INVOKABLE void deleteBtnHandler();

protected:
    DownloadClassesItemComponent* createItem(ClassItemVO* entry) override;
};
