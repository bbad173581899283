#pragma once

#include "base/View.h"
#include "dataOperation/PopmanagerTip.h"
#include "model/vo/UserVO.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TavoroService;

// One choice label of the preferences screen: a stage, subject, edition or volume, identified by
// its code, with its name, the text it shows (the name, and "✔" after a subject that has a saved
// combination) and its named style.
class ChoiceLabel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString group READ group CONSTANT)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString styleName READ styleName CONSTANT)
    Q_PROPERTY(bool settled READ settled CONSTANT)
    Q_PROPERTY(bool inUse READ inUse CONSTANT)
    // The size in design pixels: 150 × 30 for stages and subjects, 150 × 45 for editions and volumes.
    Q_PROPERTY(int designWidth READ designWidth CONSTANT)
    Q_PROPERTY(int designHeight READ designHeight CONSTANT)
public:
    static inline const QString Mark = QStringLiteral("✔");

    enum Group
    {
        Channel,
        Subject,
        TextBook,
        Grade
    };
    Q_ENUM(Group)

    ChoiceLabel(Group group, QString code, QString name, QString styleName, QObject* parent = nullptr);

    QString kind() const { return QStringLiteral("choice"); }
    Group groupKind() const { return m_group; }
    QString group() const;
    const QString& code() const { return m_code; }
    const QString& name() const { return m_name; }
    QString text() const { return settled() ? m_name + Mark : m_name; }
    const QString& styleName() const { return m_styleName; }
    bool settled() const;
    bool inUse() const;
    int designWidth() const { return 150; }
    int designHeight() const { return m_group == Channel || m_group == Subject ? 30 : 45; }

private:
    Group m_group;
    QString m_code;
    QString m_name;
    QString m_styleName;
};

// Where the user says what they study: for each subject a stage, the subject, an edition and a
// volume, chosen from the base data package. Every tap changes the shared user record at once; a
// tap on a volume saves the combination of the subject in use. The groups are rebuilt from freshly
// read lists after every tap.
class PreferencesView : public View
{
    Q_OBJECT
    Q_PROPERTY(ElementList* channelGroup READ channelGroup CONSTANT)
    Q_PROPERTY(ElementList* subjectGroup READ subjectGroup CONSTANT)
    Q_PROPERTY(ElementList* textBookGroup READ textBookGroup CONSTANT)
    Q_PROPERTY(ElementList* gradeGroup READ gradeGroup CONSTANT)
    // False while the screen waits for the base data package; true once the groups are built.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(UserVO* user READ user CONSTANT)
public:
    static inline const QString SelectedItem = QStringLiteral("selectedItem");
    static inline const QString UnselectedItem = QStringLiteral("unselectedItem");
    static inline const QString SettledItem = QStringLiteral("settledItem");
    static inline const QString SettledSelectedItem = QStringLiteral("settledselectedItem");
    static inline const QString IncompleteToast = QStringLiteral("学段、学科、版本、册别，一个都不能少！");

    explicit PreferencesView(QObject* parent = nullptr);
    ~PreferencesView() override;

    // `init`: takes the record and asks for the base data package.
    void open() override;

    ElementList* channelGroup() const { return m_channelGroup; }
    ElementList* subjectGroup() const { return m_subjectGroup; }
    ElementList* textBookGroup() const { return m_textBookGroup; }
    ElementList* gradeGroup() const { return m_gradeGroup; }
    bool ready() const { return m_ready; }
    UserVO* user() const { return m_user; }
    TavoroService* service() const { return m_service; }

    // Taps on choice labels (labels of this screen's groups; anything else is ignored).
    Q_INVOKABLE void ChannelSelected(QObject* label);
    Q_INVOKABLE void SubjectSelected(QObject* label);
    Q_INVOKABLE void TextBookSelected(QObject* label);
    Q_INVOKABLE void GradeSelected(QObject* label);
    // The save control `submit`.
    Q_INVOKABLE void submitHandler();
    // The back image.
    Q_INVOKABLE void backHandler();

    // The label of `code` in a group, or nullptr.
    static ChoiceLabel* labelOf(const ElementList* group, const QString& code);

signals:
    void readyChanged();

private:
    void searchChannelByNameEvent(ServiceResultEvent& event);
    void createChannel();
    void createSubject();
    void createTextBook();
    void createGrade();

    // A record whose `channel` is gone: the store is cleared and the user signs in again.
    void dropDamagedRecord();
    ChoiceLabel* ownLabel(QObject* label, ElementList* group) const;
    UserSubjectVO* savedCombination(const QString& subjectID) const;
    QString channelCode() const;

    QPointer<UserVO> m_user;
    TavoroService* m_service = nullptr;
    ElementList* m_channelGroup;
    ElementList* m_subjectGroup;
    ElementList* m_textBookGroup;
    ElementList* m_gradeGroup;
    PopmanagerTip m_tips;
    bool m_ready = false;
};
