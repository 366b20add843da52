#pragma once

#include <QString>
#include <QVector>

// Undo/redo history of whole page texts: up to `capacity` states in a ring,
// oldest first, with a cursor. Pushing drops everything newer than the
// cursor and, when full, the oldest state.
class EditingStateRing
{
public:
    explicit EditingStateRing(int capacity = 1);

    void reset(int capacity);
    void push(const QString &text);
    QString forward();
    QString backward();

    bool isEmpty() const { return count == 0; }
    // An empty history has neither a newer nor an older state.
    bool atNewest() const { return position == count; }
    bool atOldest() const { return position <= 1; }
    QString cursorState() const { return count ? ring.at(current) : QString(); }

    int capacity() const { return cap; }
    int size() const { return count; }
    int cursorPosition() const { return position; }

private:
    int cap;
    QVector<QString> ring;
    int count = 0;
    int current = -1;
    int position = 0;
};
