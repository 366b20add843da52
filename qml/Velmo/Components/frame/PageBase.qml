import QtQuick 2.15

// The members every component editor page has: the form it is shown in.
Item {
    property bool radEditor: false
    property string size: radEditor ? "base" : "large"
}
