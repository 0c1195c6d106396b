// Connecting to the camera and negotiating the line speed.
#pragma once

#include <cstdint>

#include "commands.h"

enum : int16_t { CONNERR_SPEED_REFUSED = -114 };

extern bool CameraConnected;
extern uint32_t CameraModelCode;

void ProtocolSetup();
void ProtocolTeardown();
int16_t ConnectCamera(int16_t port);
int16_t DisconnectCamera();
int16_t NegotiateSpeed(int16_t port, int16_t best);
int16_t SpeedFromMask(uint8_t mask);
