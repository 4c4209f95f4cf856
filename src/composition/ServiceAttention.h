#pragma once

#include "permissions/WhatsAppAttention.h"

class QObject;

namespace zarvo {

class ServiceSupervisor;

// What the WhatsApp service's supervisor publishes that decides whether the user must act: its
// status and, from the application's own controller, the recovery marker and the connection
// state it last reported (a stand-in supervisor gives the status alone).
[[nodiscard]] WhatsAppAttention whatsAppAttentionOf(ServiceSupervisor &supervisor);

// Connects every change a supervisor publishes about itself (its status, its connection state,
// its recovery) to the receiver's refresh() slot.
void followSupervisor(ServiceSupervisor &supervisor, QObject *receiver);

} // namespace zarvo
