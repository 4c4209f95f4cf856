/*
 * Decides by label and filter side whether a person is shown; a label of Both passes either side,
 * and a filter value outside the enumerators shows everyone.
 */
#include "workpersonal/WorkPersonalVisibility.h"

namespace zarvo::WorkPersonalVisibility {

bool strictFilter(WorkPersonalLabel label, WorkPersonalFilter filter)
{
    switch (filter) {
    case WorkPersonalFilter::All:
        return true;
    case WorkPersonalFilter::Work:
        return label == WorkPersonalLabel::Work || label == WorkPersonalLabel::Both;
    case WorkPersonalFilter::Personal:
        return label == WorkPersonalLabel::Personal || label == WorkPersonalLabel::Both;
    }
    return true;
}

} // namespace zarvo::WorkPersonalVisibility
