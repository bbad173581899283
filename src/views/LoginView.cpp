#include "views/LoginView.h"

#include "com/networkDetection/NetConnectionDetection.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"
#include "platform/Device.h"
#include "platform/LocalStore.h"
#include "platform/Platform.h"
#include "platform/XmppConnection.h"
#include "service/TavoroService.h"

namespace {
const QString kCourseList = QStringLiteral("TavoroView");
const QString kPreferences = QStringLiteral("PreferencesView");
} // namespace

LoginView::LoginView(QObject* parent) : View(QStringLiteral("LoginView"), parent), m_tips(this)
{
    m_signInCheck.setSingleShot(true);
    m_signInCheck.setTimerType(Qt::PreciseTimer);
    m_signInCheck.setInterval(SignInCheckMs);
    connect(&m_signInCheck, &QTimer::timeout, this, &LoginView::signInCheckHandler);
}

LoginView::~LoginView() = default;

void LoginView::open()
{
    m_service = new TavoroService(this, this);
    m_newUser = new UserVO(this);
    // The record can only be read back once the store knows its types.
    UserRecord::store();
    login1();
}

void LoginView::backKeyHandler()
{
    if (Device* device = Platform::device())
        device->exit(0);
}

void LoginView::login1(const QString& signedInUser)
{
    LocalStore* store = UserRecord::store();
    if (!store)
        return;
    auto* user = store->readAs<UserVO>(UserRecord::Key);
    if (user && !user->channel() && !signedInUser.isEmpty()) {
        // A record without its stage is of no use to anyone, and left in place it would keep every
        // later sign-in on this screen: the one who has just signed in starts afresh instead, as the
        // preferences screen would have made them do.
        store->remove(UserRecord::Key);
        store->clear();
        user = nullptr;
    }
    if (user) {
        const ChannelVO* channel = user->channel();
        if (!channel)
            return; // damaged: the screen stays
        const ObservableList* saved = user->userSubjectArray();
        const bool inUse = !channel->channelCode().isEmpty() && saved && saved->count() > 0;
        forward(inUse ? kCourseList : kPreferences);
        return;
    }
    if (STATIC_CONSENT_EXPS == 0) {
        addEventListener(ServiceResultEvent::CheckUpdate, this, &LoginView::checkUpdateFunction);
        if (m_service)
            m_service->checkUpdate();
        STATIC_CONSENT_EXPS = 1;
    }
    if (!signedInUser.isEmpty()) {
        createUser(store, signedInUser);
        forward(kPreferences);
    }
}

void LoginView::createUser(LocalStore* store, const QString& userName)
{
    UserVO* user = m_newUser ? m_newUser.data() : new UserVO(this);
    user->setUserID(userName);
    user->setUserName(userName);
    user->setUserImg(NoUserImg);
    store->set(UserRecord::Key, user);
    store->write();
}

void LoginView::forward(const QString& kind)
{
    m_forwarded = true;
    if (m_signInCheck.isActive()) {
        m_signInCheck.stop();
        emit signingInChanged();
    }
    if (Navigator* nav = navigator())
        nav->push(kind);
}

void LoginView::submitHandler(const QString& userID, const QString& userPW)
{
    if (m_forwarded || isClosed())
        return;
    if (userID.isEmpty() || userPW.isEmpty()) {
        m_tips.toast(this, FillInToast);
        return;
    }
    // Every press is a new attempt with a connection of its own; earlier ones keep running, and a
    // late completion of one of them still signs the user in.
    XmppConnection* connection = XmppConnection::create(this);
    const Settings& settings = Platform::settings();
    connection->setUserName(userID);
    connection->setPassword(userPW);
    connection->setHost(settings.xmppHost);
    connection->setPort(settings.xmppPort);
    connect(connection, &XmppConnection::login, this, [this, connection] { loginHandler(connection); });
    m_connection = connection;
    connection->connectToServer();
    if (!m_signInCheck.isActive()) {
        m_signInCheck.start();
        emit signingInChanged();
    }
}

void LoginView::loginHandler(XmppConnection* connection)
{
    signedIn(connection->userName());
}

void LoginView::signInCheckHandler()
{
    emit signingInChanged();
    if (m_forwarded || isClosed())
        return;
    if (m_connection && m_connection->isSignedIn()) {
        signedIn(m_connection->userName());
        return;
    }
    const bool offline = NetConnectionDetection::checkConnction() == NetConnectionDetection::Failure;
    m_tips.toast(this, offline ? NoNetworkToast : CredentialsToast);
}

void LoginView::signedIn(const QString& userName)
{
    if (m_forwarded || isClosed())
        return;
    if (m_signInCheck.isActive()) {
        m_signInCheck.stop();
        emit signingInChanged();
    }
    login1(userName);
    // The toast stands over the screen that the user now sees, so that the forwarding does not
    // take it away at once.
    View* shown = navigator() && navigator()->currentView() ? navigator()->currentView() : this;
    m_tips.toast(shown, SignedInToast);
}

void LoginView::checkUpdateFunction(ServiceResultEvent& event)
{
    const QVariantList result = event.data.toList();
    if (result.size() < 3 || result.at(0).toInt() != 0)
        return;
    m_updateContentText = result.at(1).toString();
    m_updateUrlText = result.at(2).toString();
    m_updatePlaceVisible = true;
    emit updateChanged();
    if (Device* device = Platform::device())
        device->setClipboardText(m_updateUrlText);
}

void LoginView::updateToggleHandler()
{
    m_updatePlaceVisible = !m_updatePlaceVisible;
    emit updateChanged();
}
