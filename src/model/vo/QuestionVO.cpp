#include "model/vo/QuestionVO.h"

QuestionVO::QuestionVO(QObject* parent)
    : QuestionVO(QStringLiteral("subjective"), QStringLiteral("主观题"), 10, parent)
{
}

QuestionVO::QuestionVO(const QString& typeID, const QString& typeName, int selectNum, QObject* parent)
    : PeriodVO(parent), m_typeID(typeID), m_typeName(typeName), m_questionTypeName(QStringLiteral("")),
      m_selectNum(selectNum), m_resourceID(QStringLiteral(""))
{
}

QuestionVO::~QuestionVO() = default;

void QuestionVO::setTypeID(const QString& value)
{
    if (sameText(m_typeID, value))
        return;
    m_typeID = value;
    emit typeIDChanged();
}

void QuestionVO::setTypeName(const QString& value)
{
    if (sameText(m_typeName, value))
        return;
    m_typeName = value;
    emit typeNameChanged();
}

void QuestionVO::setQuestionTypeName(const QString& value)
{
    if (sameText(m_questionTypeName, value))
        return;
    m_questionTypeName = value;
    emit questionTypeNameChanged();
}

void QuestionVO::setSelectNum(int value)
{
    if (m_selectNum == value)
        return;
    m_selectNum = value;
    emit selectNumChanged();
}

void QuestionVO::setAnswerUrl(const QString& value)
{
    if (sameText(m_answerUrl, value))
        return;
    m_answerUrl = value;
    emit answerUrlChanged();
}

void QuestionVO::setResourceID(const QString& value)
{
    if (sameText(m_resourceID, value))
        return;
    m_resourceID = value;
    emit resourceIDChanged();
}

// Its web view is not on a screen until the period plays.
void QuestionVO::stageChange() {}
