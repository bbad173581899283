#pragma once

#include "httpresult/CourseListAnswer.h"

// A page of the list of all learning plans: "allCourseList" with an observable list of ClassItemVO.
class GetAllCourseListHttpResult : public CourseListHttpResult
{
public:
    explicit GetAllCourseListHttpResult(View* screen)
        : CourseListHttpResult(screen, ServiceResultEvent::AllCourseListStatus)
    {
    }
};
