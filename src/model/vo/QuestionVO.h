#pragma once

#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

// A question period. A page question shows its question page (`periodUrl`) in an embedded web view
// and has an answer page (`answerUrl`); an interaction question (one with a `resourceID`) shows a
// picture of the question instead and has no answer page. A QuestionVO itself is a question of a
// kind the application does not name; the subclasses are the four named kinds, each with its own
// kind key, kind name and number of options.
class QuestionVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
    Q_PROPERTY(QString typeID READ typeID WRITE setTypeID NOTIFY typeIDChanged)
    Q_PROPERTY(QString typeName READ typeName WRITE setTypeName NOTIFY typeNameChanged)
    Q_PROPERTY(QString questionTypeName READ questionTypeName WRITE setQuestionTypeName NOTIFY
                   questionTypeNameChanged)
    Q_PROPERTY(int selectNum READ selectNum WRITE setSelectNum NOTIFY selectNumChanged)
    Q_PROPERTY(QString answerUrl READ answerUrl WRITE setAnswerUrl NOTIFY answerUrlChanged)
    Q_PROPERTY(QString resourceID READ resourceID WRITE setResourceID NOTIFY resourceIDChanged)
public:
    explicit QuestionVO(QObject* parent = nullptr);
    ~QuestionVO() override;

    // Kind key, uploaded with an answer.
    const QString& typeID() const { return m_typeID; }
    void setTypeID(const QString& value);
    // Kind name, shown when `questionTypeName` is empty.
    const QString& typeName() const { return m_typeName; }
    void setTypeName(const QString& value);
    // The plan's own name for the kind; empty when the plan gives none.
    const QString& questionTypeName() const { return m_questionTypeName; }
    void setQuestionTypeName(const QString& value);
    // Number of answer options.
    int selectNum() const { return m_selectNum; }
    void setSelectNum(int value);
    // URL of the answer page; unset for an interaction question.
    const QString& answerUrl() const { return m_answerUrl; }
    void setAnswerUrl(const QString& value);
    // ID of the interaction resource, uploaded as the sub-interaction ID; empty for a page question.
    const QString& resourceID() const { return m_resourceID; }
    void setResourceID(const QString& value);

    void stageChange() override;

signals:
    void typeIDChanged();
    void typeNameChanged();
    void questionTypeNameChanged();
    void selectNumChanged();
    void answerUrlChanged();
    void resourceIDChanged();

protected:
    // The class values of a named kind.
    QuestionVO(const QString& typeID, const QString& typeName, int selectNum, QObject* parent);

private:
    QString m_typeID;
    QString m_typeName;
    QString m_questionTypeName;
    int m_selectNum;
    QString m_answerUrl;
    QString m_resourceID;
};
