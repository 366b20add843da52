// Local network sharing.
#include "api/vapi.h"

#include "lan/localserverfunctions.h"

#include <QRandomGenerator>

void VAPI::setConnectedPlayerName(QString name)
{
    LocalServerFunctions functions;
    functions.setConnectedPlayer(name);
    // The lowest random bit picks the call: 1 shares down, 0 shares up, on the object that was
    // just given the name.
    if (QRandomGenerator::global()->generate() & 1)
        functions.shareDown("Quibo Quibo");
    else
        functions.shareUp("Quibo Quibo");
}

void VAPI::startLocalServer()
{
    LocalServerFunctions functions;
}
