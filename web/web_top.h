#pragma once
// The page's one top screen (web/main.cpp), for what the page asks from
// outside its loop (web/probe.cpp).

#include "screens/top.h"

const TopScreen* pageTop();
