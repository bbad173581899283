#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class View;

// The screen stack. It keeps (screen kind, navigation data) pairs; only the top screen exists,
// with its page. Pushing creates the new screen; popping closes the top one and creates the screen
// below anew, which runs its opening steps again. A screen that was left stays alive only while
// requests bound to it are pending (View::close).
//
// Navigation asked for while a screen is being created or opened (a screen that forwards at once)
// runs after the current step, so screens never see a half-made stack.
class Navigator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(View* currentView READ currentView NOTIFY currentChanged)
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY currentChanged)
    Q_PROPERTY(QString currentKind READ currentKind NOTIFY currentChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentChanged)
public:
    using Factory = std::function<View*(const QVariant& data)>;

    explicit Navigator(QObject* parent = nullptr);
    ~Navigator() override;

    // Makes a kind of screen known: how to create its controller and which QML page draws it.
    void registerScreen(const QString& kind, const QString& pageUrl, Factory factory);
    bool knows(const QString& kind) const { return m_screens.contains(kind); }

    Q_INVOKABLE void push(const QString& kind, const QVariant& data = QVariant());
    // Removes the top screen; the one below is created anew. Popping the last screen ends nothing:
    // the stack simply stays with that screen.
    Q_INVOKABLE void pop();
    // Replaces the top screen (a forward that the back key must not return to).
    Q_INVOKABLE void replace(const QString& kind, const QVariant& data = QVariant());
    // Empties the stack and shows `kind` alone.
    Q_INVOKABLE void reset(const QString& kind, const QVariant& data = QVariant());

    // The device keys, sent to the top screen.
    Q_INVOKABLE void backKey();
    Q_INVOKABLE void menuKey();

    View* currentView() const;
    QString currentPage() const;
    QString currentKind() const { return m_stack.isEmpty() ? QString() : m_stack.last().kind; }
    int depth() const { return int(m_stack.size()); }
    QStringList kinds() const;

    // The page calls this once it exists, so that the screen's opening steps run with it.
    Q_INVOKABLE void pageReady(View* view);
    // Without a page (tests that drive controllers alone), screens open as soon as they exist.
    void setOpensWithoutPage(bool on) { m_opensWithoutPage = on; }

signals:
    void currentChanged();

private:
    struct Entry
    {
        QString kind;
        QVariant data;
    };
    struct Screen
    {
        QString pageUrl;
        Factory factory;
    };

    void schedule(std::function<void()> step);
    void runPending();
    void showTop();
    void dropCurrent();

    QHash<QString, Screen> m_screens;
    QList<Entry> m_stack;
    QPointer<View> m_current;
    QList<std::function<void()>> m_pending;
    bool m_busy = false;
    bool m_opensWithoutPage = false;
};
