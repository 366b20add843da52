/*
 * Keeps undo states in a ring where current is the slot and position the 1-based rank of the same
 * cursor, so both have to move together.
 */
#include "sourcemodel/editingstatering.h"

EditingStateRing::EditingStateRing(int capacity) : cap(1)
{
    reset(capacity);
}

void EditingStateRing::reset(int capacity)
{
    cap = qMax(1, capacity);
    ring = QVector<QString>(cap);
    count = 0;
    current = -1;
    position = 0;
}

void EditingStateRing::push(const QString &text)
{
    if (count == 0) {
        current = 0;
        ring[current] = text;
        count = position = 1;
        return;
    }
    // Forget the states that were stepped back over.
    for (int p = position + 1; p <= count; ++p)
        ring[(current + p - position) % cap].clear();
    // With five states and the cursor at 3, the count falls to 3 here and the new text makes it 4.
    count = position;
    if (count < cap)
        ++count;
    current = (current + 1) % cap;
    ring[current] = text; // when full this slot held the oldest state
    position = count;
}

QString EditingStateRing::forward()
{
    if (count == 0)
        return QString();
    if (position < count) {
        ++position;
        current = (current + 1) % cap;
    }
    return ring.at(current);
}

QString EditingStateRing::backward()
{
    if (count == 0)
        return QString();
    if (position > 1) {
        --position;
        // Adding cap first keeps the remainder from going negative: slot 0 of 3 steps back to slot
        // 2.
        current = (current + cap - 1) % cap;
    }
    return ring.at(current);
}
