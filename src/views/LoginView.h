#pragma once

#include "base/View.h"
#include "dataOperation/PopmanagerTip.h"
#include "model/vo/UserVO.h"
#include "platform/XmppConnection.h"

#include <QPointer>
#include <QString>
#include <QTimer>

class LocalStore;
class TavoroService;

// The first screen of every run. It makes the store know the user record's types, forwards at once
// when a record exists (to the course list when a stage is chosen and a combination saved, else to
// the preferences screen), and otherwise signs the user in with an account of the XMPP server and
// creates the record on the first sign-in. Without a record it also starts the update check, once
// per run of the application.
//
// The password goes from the page straight to the connection of the attempt: this screen keeps no
// copy of it. The record is made for the user name of the connection that signed in, which is the
// name typed for that attempt even when the field was changed while the attempt ran.
class LoginView : public View
{
    Q_OBJECT
    Q_PROPERTY(QString updateContentText READ updateContentText NOTIFY updateChanged)
    Q_PROPERTY(QString updateUrlText READ updateUrlText NOTIFY updateChanged)
    Q_PROPERTY(bool updatePlaceVisible READ updatePlaceVisible NOTIFY updateChanged)
    // True while the sign-in check of an attempt runs.
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
public:
    static inline const QString SignedInToast = QStringLiteral("登录成功！");
    static inline const QString FillInToast = QStringLiteral("请正确填写用户名或密码！");
    static inline const QString NoNetworkToast = QStringLiteral("请检查网络连接！");
    static inline const QString CredentialsToast = QStringLiteral("请核对您的用户名和密码！");
    static inline const QString NoUserImg = QStringLiteral("assets/noUserImg.jpg");
    static constexpr int SignInCheckMs = 3000;

    // 0 until a login screen of this run has asked for the update check, then 1.
    static inline int STATIC_CONSENT_EXPS = 0;

    explicit LoginView(QObject* parent = nullptr);
    ~LoginView() override;

    void open() override;
    // The device's back key ends the application instead of leaving the screen.
    void backKeyHandler() override;

    // The sign-in button `submit`, with the texts of `userID` and `userPW`.
    Q_INVOKABLE void submitHandler(const QString& userID, const QString& userPW);
    // The image that shows and hides the update panel.
    Q_INVOKABLE void updateToggleHandler();

    // The forwarding steps; `signedInUser` is the user name of a sign-in that has just succeeded,
    // empty when the screen opens.
    void login1(const QString& signedInUser = QString());

    const QString& updateContentText() const { return m_updateContentText; }
    const QString& updateUrlText() const { return m_updateUrlText; }
    bool updatePlaceVisible() const { return m_updatePlaceVisible; }
    bool signingIn() const { return m_signInCheck.isActive(); }
    bool hasForwarded() const { return m_forwarded; }

    // The connection of the latest attempt, and the check that judges it.
    XmppConnection* connection() const { return m_connection; }
    QTimer* signInCheck() { return &m_signInCheck; }
    TavoroService* service() const { return m_service; }

signals:
    void updateChanged();
    void signingInChanged();

private:
    void loginHandler(XmppConnection* connection);
    void signInCheckHandler();
    void signedIn(const QString& userName);
    void checkUpdateFunction(ServiceResultEvent& event);
    void createUser(LocalStore* store, const QString& userName);
    void forward(const QString& kind);

    TavoroService* m_service = nullptr;
    // The record of the first sign-in; the store takes it when it becomes the user record.
    QPointer<UserVO> m_newUser;
    QPointer<XmppConnection> m_connection;
    QTimer m_signInCheck;
    PopmanagerTip m_tips;
    QString m_updateContentText;
    QString m_updateUrlText;
    bool m_updatePlaceVisible = false;
    bool m_forwarded = false;
};
