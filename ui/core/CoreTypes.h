#pragma once

// The C++ side of the seam, as QML sees it: every controller, element and player object that a
// page binds to is registered here as a type of the module "Tavoro", so that pages declare typed
// properties and qmllint checks each property and call against the C++ declaration.
//
// The types live in tavoro_core, a static library without Qt Quick that is no QML module of its
// own; Qt 6.4's type registrar only registers what the module's own sources declare, so each type
// is named here with QML_FOREIGN (its properties come from tavoro_core's extracted metatypes).
// None of them is created from QML: the C++ side makes them all.

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "base/ElementList.h"
#include "base/Navigator.h"
#include "base/ShellFace.h"
#include "base/View.h"
#include "components/ClassesItemComponent.h"
#include "components/DeleteClassesItemComponent.h"
#include "components/DownloadClassesItemComponent.h"
#include "components/OfflineTabComponent.h"
#include "components/PeriodItemComponent.h"
#include "components/play/ActionBarLabel.h"
#include "components/play/ActionbarItem.h"
#include "components/play/AlertComponent.h"
#include "components/play/AnswerPlaceBg.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/AnswerTextArea.h"
#include "components/play/MediaPlayback.h"
#include "components/play/MediaPlayerComponent.h"
#include "components/play/NoteComponent.h"
#include "components/play/PictureElement.h"
#include "components/play/PlayElement.h"
#include "components/play/SelectImg.h"
#include "components/play/VideoElement.h"
#include "components/play/WebViewElement.h"
#include "dataOperation/ImageNotice.h"
#include "dataOperation/ToastLabelComponent.h"
#include "model/vo/PeriodListComponent.h"
#include "views/DeleteDownloadCourseView.h"
#include "views/DownloadView.h"
#include "views/LoginView.h"
#include "views/OfflineLibraryView.h"
#include "views/OwnerCenterView.h"
#include "views/PeriodPlayView.h"
#include "views/PreferencesView.h"
#include "views/PrepareClassView.h"
#include "views/TavoroView.h"
#include "views/UpdateNotice.h"

struct ElementListForeign
{
    Q_GADGET
    QML_FOREIGN(ElementList)
    QML_NAMED_ELEMENT(ElementList)
    QML_UNCREATABLE("made by the C++ side")
};

struct UpdateNoticeForeign
{
    Q_GADGET
    QML_FOREIGN(UpdateNotice)
    QML_NAMED_ELEMENT(UpdateNotice)
    QML_UNCREATABLE("made by the C++ side")
};

struct ViewForeign
{
    Q_GADGET
    QML_FOREIGN(View)
    QML_NAMED_ELEMENT(View)
    QML_UNCREATABLE("made by the C++ side")
};

struct TavoroViewForeign
{
    Q_GADGET
    QML_FOREIGN(TavoroView)
    QML_NAMED_ELEMENT(TavoroView)
    QML_UNCREATABLE("made by the C++ side")
};

struct SubjectTabForeign
{
    Q_GADGET
    QML_FOREIGN(SubjectTab)
    QML_NAMED_ELEMENT(SubjectTab)
    QML_UNCREATABLE("made by the C++ side")
};

struct LoadMoreItemForeign
{
    Q_GADGET
    QML_FOREIGN(LoadMoreItem)
    QML_NAMED_ELEMENT(LoadMoreItem)
    QML_UNCREATABLE("made by the C++ side")
};

struct LoginViewForeign
{
    Q_GADGET
    QML_FOREIGN(LoginView)
    QML_NAMED_ELEMENT(LoginView)
    QML_UNCREATABLE("made by the C++ side")
};

struct PreferencesViewForeign
{
    Q_GADGET
    QML_FOREIGN(PreferencesView)
    QML_NAMED_ELEMENT(PreferencesView)
    QML_UNCREATABLE("made by the C++ side")
};

struct ChoiceLabelForeign
{
    Q_GADGET
    QML_FOREIGN(ChoiceLabel)
    QML_NAMED_ELEMENT(ChoiceLabel)
    QML_UNCREATABLE("made by the C++ side")
};

struct PrepareClassViewForeign
{
    Q_GADGET
    QML_FOREIGN(PrepareClassView)
    QML_NAMED_ELEMENT(PrepareClassView)
    QML_UNCREATABLE("made by the C++ side")
};

struct PeriodPlayViewForeign
{
    Q_GADGET
    QML_FOREIGN(PeriodPlayView)
    QML_NAMED_ELEMENT(PeriodPlayView)
    QML_UNCREATABLE("made by the C++ side")
};

struct OfflineLibraryViewForeign
{
    Q_GADGET
    QML_FOREIGN(OfflineLibraryView)
    QML_NAMED_ELEMENT(OfflineLibraryView)
    QML_UNCREATABLE("made by the C++ side")
};

struct DownloadViewForeign
{
    Q_GADGET
    QML_FOREIGN(DownloadView)
    QML_NAMED_ELEMENT(DownloadView)
    QML_UNCREATABLE("made by the C++ side")
};

struct DeleteDownloadCourseViewForeign
{
    Q_GADGET
    QML_FOREIGN(DeleteDownloadCourseView)
    QML_NAMED_ELEMENT(DeleteDownloadCourseView)
    QML_UNCREATABLE("made by the C++ side")
};

struct OwnerCenterViewForeign
{
    Q_GADGET
    QML_FOREIGN(OwnerCenterView)
    QML_NAMED_ELEMENT(OwnerCenterView)
    QML_UNCREATABLE("made by the C++ side")
};

struct ActionbarItemForeign
{
    Q_GADGET
    QML_FOREIGN(ActionbarItem)
    QML_NAMED_ELEMENT(ActionbarItem)
    QML_UNCREATABLE("made by the C++ side")
};

struct AlertComponentForeign
{
    Q_GADGET
    QML_FOREIGN(AlertComponent)
    QML_NAMED_ELEMENT(AlertComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct AnswerPlaceBgForeign
{
    Q_GADGET
    QML_FOREIGN(AnswerPlaceBg)
    QML_NAMED_ELEMENT(AnswerPlaceBg)
    QML_UNCREATABLE("made by the C++ side")
};

struct AnswerQuestionTypeForeign
{
    Q_GADGET
    QML_FOREIGN(AnswerQuestionType)
    QML_NAMED_ELEMENT(AnswerQuestionType)
    QML_UNCREATABLE("made by the C++ side")
};

struct ClassesItemComponentForeign
{
    Q_GADGET
    QML_FOREIGN(ClassesItemComponent)
    QML_NAMED_ELEMENT(ClassesItemComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct DownloadClassesItemComponentForeign
{
    Q_GADGET
    QML_FOREIGN(DownloadClassesItemComponent)
    QML_NAMED_ELEMENT(DownloadClassesItemComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct DeleteClassesItemComponentForeign
{
    Q_GADGET
    QML_FOREIGN(DeleteClassesItemComponent)
    QML_NAMED_ELEMENT(DeleteClassesItemComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct ImageNoticeForeign
{
    Q_GADGET
    QML_FOREIGN(ImageNotice)
    QML_NAMED_ELEMENT(ImageNotice)
    QML_UNCREATABLE("made by the C++ side")
};

struct MediaPlayerComponentForeign
{
    Q_GADGET
    QML_FOREIGN(MediaPlayerComponent)
    QML_NAMED_ELEMENT(MediaPlayerComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct NoteComponentForeign
{
    Q_GADGET
    QML_FOREIGN(NoteComponent)
    QML_NAMED_ELEMENT(NoteComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct OfflineTabComponentForeign
{
    Q_GADGET
    QML_FOREIGN(OfflineTabComponent)
    QML_NAMED_ELEMENT(OfflineTabComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct PeriodItemComponentForeign
{
    Q_GADGET
    QML_FOREIGN(PeriodItemComponent)
    QML_NAMED_ELEMENT(PeriodItemComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct PeriodListComponentForeign
{
    Q_GADGET
    QML_FOREIGN(PeriodListComponent)
    QML_NAMED_ELEMENT(PeriodListComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct SelectImgForeign
{
    Q_GADGET
    QML_FOREIGN(SelectImg)
    QML_NAMED_ELEMENT(SelectImg)
    QML_UNCREATABLE("made by the C++ side")
};

struct ToastLabelComponentForeign
{
    Q_GADGET
    QML_FOREIGN(ToastLabelComponent)
    QML_NAMED_ELEMENT(ToastLabelComponent)
    QML_UNCREATABLE("made by the C++ side")
};

struct ActionBarLabelForeign
{
    Q_GADGET
    QML_FOREIGN(ActionBarLabel)
    QML_NAMED_ELEMENT(ActionBarLabel)
    QML_UNCREATABLE("made by the C++ side")
};

struct AnswerTextAreaForeign
{
    Q_GADGET
    QML_FOREIGN(AnswerTextArea)
    QML_NAMED_ELEMENT(AnswerTextArea)
    QML_UNCREATABLE("made by the C++ side")
};

struct MediaPlaybackForeign
{
    Q_GADGET
    QML_FOREIGN(MediaPlayback)
    QML_NAMED_ELEMENT(MediaPlayback)
    QML_UNCREATABLE("made by the C++ side")
};

struct PictureElementForeign
{
    Q_GADGET
    QML_FOREIGN(PictureElement)
    QML_NAMED_ELEMENT(PictureElement)
    QML_UNCREATABLE("made by the C++ side")
};

struct PlayElementForeign
{
    Q_GADGET
    QML_FOREIGN(PlayElement)
    QML_NAMED_ELEMENT(PlayElement)
    QML_UNCREATABLE("made by the C++ side")
};

struct VideoElementForeign
{
    Q_GADGET
    QML_FOREIGN(VideoElement)
    QML_NAMED_ELEMENT(VideoElement)
    QML_UNCREATABLE("made by the C++ side")
};

struct WebViewElementForeign
{
    Q_GADGET
    QML_FOREIGN(WebViewElement)
    QML_NAMED_ELEMENT(WebViewElement)
    QML_UNCREATABLE("made by the C++ side")
};

// The navigator's face: one per engine, the one the shell (or a test) puts on the engine as its
// "tavoroNavigator" property before the first page loads.
struct NavigatorForeign
{
    Q_GADGET
    QML_FOREIGN(Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static Navigator* create(QQmlEngine* engine, QJSEngine*)
    {
        auto* navigator = engine->property("tavoroNavigator").value<Navigator*>();
        // The shell owns it; QML must never delete it.
        QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
        return navigator;
    }
};

// The application's face (its scale and version): the one the shell (or a test) puts on the
// engine as its "tavoroShell" property before the first page loads; a plain face where there is
// none, which the engine then owns.
struct ShellForeign
{
    Q_GADGET
    QML_FOREIGN(ShellFace)
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
public:
    static ShellFace* create(QQmlEngine* engine, QJSEngine*)
    {
        auto* shell = engine->property("tavoroShell").value<ShellFace*>();
        if (!shell)
            return new ShellFace;
        QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
        return shell;
    }
};
