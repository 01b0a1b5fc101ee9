// The network component call layer. No component is ever loaded in this program, so the
// component table stays empty and the activity poll always reports no activity.
#pragma once

#include <cstdint>

constexpr int16_t kNetworkIdle = 1;
constexpr int16_t kNetworkActive = 2;

int16_t CountNetworkComponents();
// kNetworkIdle, or kNetworkActive when a component reported traffic lately.
int16_t PollNetworkActivity();
