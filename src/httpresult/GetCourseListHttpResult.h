#pragma once

#include "httpresult/CourseListAnswer.h"

// A page of the list of one subject's learning plans: "courseList" with an observable list of ClassItemVO.
class GetCourseListHttpResult : public CourseListHttpResult
{
public:
    explicit GetCourseListHttpResult(View* screen)
        : CourseListHttpResult(screen, ServiceResultEvent::CourseListStatus)
    {
    }
};
