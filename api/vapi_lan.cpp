// Local network sharing.
#include "api/vapi.h"

void VAPI::setConnectedPlayerName(QString) {}
void VAPI::startLocalServer() {}
