#pragma once

// Opening the three server connections on demand, and the recovery after a failed request.
// Main thread only; worker threads reach these through a synchronised step.

#include <QtGlobal>

// Each opens its connection of the hub (SQLConnection1, 2, 3) unless it is already open.
// When it cannot be opened the program resets (code 1) and the result is False.
bool ensureconnection1open();
bool ensureconnection2open();
bool ensureconnection3open();

// Puts the window back into a quiet state after a failure and closes the connections.
// Code 1: a request failed; the connection state machine is started and shows the dialog.
// Code 100: a connection would not close at shut-down; nothing is started.
void resetserverconnection(quint8 code);
