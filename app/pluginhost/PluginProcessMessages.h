// Phase messages to the loaded plug-ins, and the plug-in host's side of process creation and
// ending. The shell reaches both through IShellPluginHost.
#pragma once

#include <cstdint>

// The messages.
constexpr int32_t kPackMsgClientInit = -1;
constexpr int32_t kPackMsgClientDeInit = -2;
constexpr int32_t kPackMsgProcessInit = -3;
constexpr int32_t kPackMsgProcessDeInit = -4;
// Sent only to plug-ins that answered their init with kPluginNotUsable.
constexpr int32_t kPackMsgNotUsable = -10;
constexpr int32_t kPackMsgFirstResourceMessage = -199;
constexpr int32_t kPackMsgLastResourceMessage = -100;
constexpr int32_t kPackMsgServerInit = -200;
constexpr int32_t kPackMsgServerNewClient = -201;
constexpr int32_t kPackMsgServerKillClient = -202;
constexpr int32_t kPackMsgServerReadData = -205;
constexpr int32_t kPackMsgServerWriteData = -206;
constexpr int32_t kPackMsgServerDisposeData = -207;
constexpr int32_t kPackMsgServerDeInit = -220;
// The answer to an init message that makes a plug-in not usable.
constexpr int32_t kPluginNotUsable = 1022;
// The answer to -100 that the broadcast passes on.
constexpr int32_t kPluginResourceAnswer = 254;
// The plug-in whose data slot the host keeps in gPlugin14500DataSlot.
constexpr int16_t kKeptDataSlotPlugin = 14500;
// The resource that a plug-in must have for the messages -199 to -100.
constexpr uint32_t kPluginResourceMessageType = 0x50617423; // 'Pat#'

// The process the host serves now (0: none), the argument of -3 and -4.
extern int16_t gPluginHostCurrentProcess;
extern intptr_t gPlugin14500DataSlot;
// The cell whose address the host hands out for a plug-in's grow-zone procedure (null: none);
// the host's grow zone calls what it holds. Cleared before the modules unload.
extern void* gPluginGrowZoneCell;
// Whether help tips are enabled, as plug-ins read and set it (1 at start).
extern int8_t gTipsEnabled;
constexpr int8_t kTipsEnabledAtStart = 1;

// Sends a plug-in message to every plug-in (plugin 0; -2 visits them from the last to the
// first, every other message from the first to the last) or to plug-in `plugin`, and answers the
// combined answer: -1 when nobody answered. With no structure open, a message to all returns 0
// at once.
int32_t BroadcastPackMessage(int32_t message, int16_t plugin);

// Lets the shell reach the two above; the removal takes them away.
void InstallPluginHostShellServices();
void RemovePluginHostShellServices();
// kPluginHostProcesses of the process-wide table: the two calls above; kPluginHostTables: the
// tables of pluginhost/PluginTables.h.
void RegisterPluginHostState();
