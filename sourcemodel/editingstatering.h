#pragma once

#include <QString>
#include <QVector>

// Undo/redo history of whole page texts. Filled in with the source-model issue.
class EditingStateRing
{
public:
    explicit EditingStateRing(int capacity = 1);
    void reset(int capacity);

private:
    int capacity;
    QVector<QString> ring;
    int count = 0;
    int current = -1;
    int position = 0;
};
