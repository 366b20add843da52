#include "sourcemodel/editingstatering.h"

EditingStateRing::EditingStateRing(int cap) : capacity(cap) { reset(cap); }

void EditingStateRing::reset(int cap)
{
    capacity = cap;
    ring = QVector<QString>(cap);
    count = 0;
    current = -1;
    position = 0;
}
