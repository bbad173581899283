#include "model/vo/DocumentVO.h"

DocumentVO::DocumentVO(QObject* parent)
    : PlanPageVO(QStringLiteral("assets/mini_doc1.png"), QStringLiteral("assets/mini_doc.png"), parent)
{
}
