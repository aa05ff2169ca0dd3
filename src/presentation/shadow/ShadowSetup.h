#pragma once
// Registers ProjectorShadow with the component registry under its class name. Safe to
// call more than once.

bool RegisterShadowComponents();
